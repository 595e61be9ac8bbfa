// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Main/GridColumns.h"

#include <QString>

#include <array>

// The seventeen search texts in the order they are tested, each at its start value, the one
// the form starts with and the clear command puts back. The bounds are decimal texts.
struct SearchTexts
{
    QString Pos = QString();
    QString Country = QString();
    QString Club = QString();
    QString AgeMin = QStringLiteral("0");
    QString AgeMax = QStringLiteral("0");
    QString TalentMin = QStringLiteral("0");
    QString TalentMax = QStringLiteral("0");
    // The salary bounds, from the form's SpinEditZPMin and SpinEditZPMax.
    QString ExpMin = QStringLiteral("0");
    QString ExpMax = QStringLiteral("0");
    QString PowerMin = QStringLiteral("0");
    QString PowerMax = QStringLiteral("0");
    QString HealthMin = QStringLiteral("0");
    QString HealthMax = QStringLiteral("0");
    QString PriceMin = QStringLiteral("0");
    QString PriceMax = QStringLiteral("0");
    QString TurMin = QStringLiteral("0");
    QString TurMax = QStringLiteral("30");

    // The fourteen bounds, AgeMin to TurMax, in the order they are tested.
    auto bounds();
};

// A pair of bounds of the search: the spin edits of the form that set it, the texts that carry
// it, and the grid column whose numbers it bounds.
struct SearchRange
{
    const char *minEdit;
    const char *maxEdit;
    QString SearchTexts::*min;
    QString SearchTexts::*max;
    GridColumn column;
    // Whether a bound of 0 bounds too, as the "Тур" pair's do; else it sets no bound.
    bool zeroIsBound = false;
};

// The search's pairs of bounds, in the order they are tested.
inline constexpr auto SearchRanges = std::to_array<SearchRange>({
    {"SpinEditAgeMin", "SpinEditAgeMax", &SearchTexts::AgeMin, &SearchTexts::AgeMax,
     GridColumn::Age},
    {"SpinEditTalentMin", "SpinEditTalentMax", &SearchTexts::TalentMin, &SearchTexts::TalentMax,
     GridColumn::Talent},
    {"SpinEditZPMin", "SpinEditZPMax", &SearchTexts::ExpMin, &SearchTexts::ExpMax, GridColumn::ZP},
    {"SpinEditPowerMin", "SpinEditPowerMax", &SearchTexts::PowerMin, &SearchTexts::PowerMax,
     GridColumn::Power},
    {"SpinEditHealthMin", "SpinEditHealthMax", &SearchTexts::HealthMin, &SearchTexts::HealthMax,
     GridColumn::Health},
    {"SpinEditPriceMin", "SpinEditPriceMax", &SearchTexts::PriceMin, &SearchTexts::PriceMax,
     GridColumn::Price},
    {"SpinEditTurMin", "SpinEditTurMax", &SearchTexts::TurMin, &SearchTexts::TurMax,
     GridColumn::Tur, true},
});

inline auto SearchTexts::bounds()
{
    std::array<QString *, 2 * SearchRanges.size()> texts;
    for (size_t r = 0; r < SearchRanges.size(); ++r) {
        texts[2 * r] = &(this->*SearchRanges[r].min);
        texts[2 * r + 1] = &(this->*SearchRanges[r].max);
    }
    return texts;
}

// Keeps the players of the view that pass every criterion, in view order. A player's text is
// converted only when a test on it is reached; a text that is no whole number throws
// ConversionError, leaving the view as it was and FoundIdx with the players kept before it.
void FindData(PlayerTable &table, const SearchTexts &texts);

// The search command's work: from all players, or from the view when inFound is set. When a
// search from all players fails, the view goes back to what it was, so it matches the grid.
void searchPlayers(PlayerTable &table, const SearchTexts &texts, bool inFound);
