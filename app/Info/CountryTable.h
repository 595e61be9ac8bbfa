// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

#include <array>

// The game's fixed country table; a country's position (1..235) is its flag's picture index.
inline constexpr int CountryCount = 235;

// Names in table order: CountryNames()[i - 1] is the country at position i.
const std::array<QStringView, CountryCount> &CountryNames();

// The picture index of a country name: its position when the text equals a name exactly, else 0.
int FlagIndex(QStringView country);
