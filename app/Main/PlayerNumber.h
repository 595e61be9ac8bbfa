// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Main/PlayerTable.h"
#include "platform/Errors.h"

// Throws ConversionError for a text that is no whole number, naming it as the user finds it in
// the grid: the player's "№" and name, and the header of the grid column it stands in.
[[noreturn]] void throwPlayerNotWholeNumber(const PlayerTable &table, int32_t player, int column,
                                            QStringView text);

// Player p's number in texts, shown in grid column column; a text that is no whole number
// throws the error that names the player.
inline int32_t playerNumber(const PlayerTable &table, const TextColumn &texts, int column,
                            int32_t p)
{
    try {
        return texts.number(p);
    } catch (const ConversionError &) {
        throwPlayerNotWholeNumber(table, p, column, texts[p]);
    }
}
