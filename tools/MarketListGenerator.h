// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The kind of list to invent: the usual market, or one that stresses a single column.
enum class MarketListShape
{
    Usual,
    // Every player plays for a club of its own.
    DistinctClubs,
    // Every name starts with the same 20 code units, "Константинопольский-".
    LongSharedNames
};

// Writes an invented market list of the game "Торнео" in Windows-1251: a file to try Меркат on
// and to measure it. The same players and seed give the same file on every platform.
// Returns the error's description, empty on success.
QString writeMarketList(const QString &path, qint64 players, quint64 seed,
                        MarketListShape shape = MarketListShape::Usual);
