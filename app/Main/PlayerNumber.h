#pragma once

#include "IntegerConversion.h"
#include "PlayerTable.h"

// Throws ConversionError for a text that is no whole number, naming it as the user finds it in
// the grid: the player's "№" and name, and the header of the grid column it stands in.
[[noreturn]] void throwPlayerNotWholeNumber(const PlayerTable &table, int32_t player, int column,
                                            QStringView text);

// Player p's text in texts, shown in grid column column, read as a whole number.
inline int32_t playerNumber(const PlayerTable &table, const TextColumn &texts, int column,
                            int32_t p)
{
    const QStringView text = texts[p];
    int32_t value;
    if (!readInt32(text, value)) [[unlikely]]
        throwPlayerNotWholeNumber(table, p, column, text);
    return value;
}
