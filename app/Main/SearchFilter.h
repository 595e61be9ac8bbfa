// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <array>

class PlayerTable;

// The seventeen search texts in the order they are tested. The bounds are decimal texts; for
// the first twelve a bound of 0 sets no bound, the "Тур" pair always applies.
struct SearchTexts
{
    QString Pos = QString();
    QString Country = QString();
    QString Club = QString();
    QString AgeMin = QStringLiteral("0");
    QString AgeMax = QStringLiteral("0");
    QString TalentMin = QStringLiteral("0");
    QString TalentMax = QStringLiteral("0");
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
    std::array<QString *, 14> bounds()
    {
        return {&AgeMin,   &AgeMax,    &TalentMin, &TalentMax, &ExpMin,   &ExpMax, &PowerMin,
                &PowerMax, &HealthMin, &HealthMax, &PriceMin,  &PriceMax, &TurMin, &TurMax};
    }
};

// Keeps the players of the view that pass every criterion, in view order. A player's text is
// converted only when a test on it is reached; a text that is no whole number throws
// ConversionError, leaving the view as it was and FoundIdx with the players kept before it.
void FindData(PlayerTable &table, const SearchTexts &texts);

// The search command's work: from all players, or from the view when inFound is set. When a
// search from all players fails, the view goes back to what it was, so it matches the grid.
void searchPlayers(PlayerTable &table, const SearchTexts &texts, bool inFound);
