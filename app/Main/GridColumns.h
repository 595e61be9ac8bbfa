// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Main/PlayerTable.h"

#include <QString>

#include <array>

// The grid's columns in the grid's order: a column's number is its place here and in
// GridColumns.
enum class GridColumn
{
    Number,
    Pos,
    Name,
    Flag,
    Country,
    Club,
    Age,
    Talent,
    Power,
    Health,
    SV,
    Price,
    ZP,
    Tur
};

// The key a sort by the column orders the players by.
enum class SortKind
{
    // The player's place in the file.
    PlayerIndex,
    // The text, by its UTF-16 code units.
    Text,
    // The text read as a whole number.
    Number,
    // The ability score SVScore.
    Score
};

// How the player table keeps the column's texts, as TextColumn::Kind; None for a column that
// keeps no texts of its own.
enum class Storage
{
    None,
    Plain,
    Distinct,
    Number
};

enum class Painting
{
    // The cell's text, centred.
    Text,
    // The flag of the player's country, and no text.
    Flag
};

// The reader builds the column otherwise than from one field of the record line, or not at all.
constexpr int NoField = -1;

struct GridColumnInfo
{
    GridColumn column;
    const char16_t *header;
    // The cells' width, without the grid line.
    int width;
    // The table's texts the column shows, the flag's being the country; none for "№", which
    // shows the player's number.
    TextColumn PlayerTable::*texts;
    // The field of the record line the reader takes the texts from, counting from 0.
    int field;
    SortKind sort;
    Storage storage;
    Painting painting = Painting::Text;
};

inline constexpr auto GridColumns = std::to_array<GridColumnInfo>({
    {GridColumn::Number, u"№", 35, nullptr, NoField, SortKind::PlayerIndex, Storage::None},
    {GridColumn::Pos, u"П", 35, &PlayerTable::PosArr, 4, SortKind::Text, Storage::Distinct},
    {GridColumn::Name, u"Имя", 150, &PlayerTable::NameArr, 1, SortKind::Text, Storage::Distinct},
    {GridColumn::Flag, u"", 30, &PlayerTable::CountryArr, NoField, SortKind::Text, Storage::None,
     Painting::Flag},
    {GridColumn::Country, u"Страна", 120, &PlayerTable::CountryArr, 2, SortKind::Text,
     Storage::Distinct},
    {GridColumn::Club, u"Клуб", 140, &PlayerTable::ClubArr, 3, SortKind::Text, Storage::Distinct},
    {GridColumn::Age, u"Воз", 35, &PlayerTable::AgeArr, 5, SortKind::Number, Storage::Number},
    {GridColumn::Talent, u"Тал", 35, &PlayerTable::TalentArr, 6, SortKind::Number, Storage::Number},
    {GridColumn::Power, u"Сил", 35, &PlayerTable::PowerArr, 8, SortKind::Number, Storage::Number},
    {GridColumn::Health, u"Зд", 35, &PlayerTable::HealthArr, 9, SortKind::Number, Storage::Number},
    // Built by the reader from the ability fields 12 to 21, with the score it sorts by.
    {GridColumn::SV, u"СВ", 190, &PlayerTable::SVArr, NoField, SortKind::Score, Storage::Plain},
    {GridColumn::Price, u"Цена", 50, &PlayerTable::PriceArr, 11, SortKind::Number, Storage::Number},
    {GridColumn::ZP, u"ЗП", 40, &PlayerTable::ZPArr, 7, SortKind::Number, Storage::Number},
    {GridColumn::Tur, u"Тур", 40, &PlayerTable::TurArr, 22, SortKind::Number, Storage::Number},
});

constexpr int GridColumnCount = int(GridColumns.size());

constexpr bool inGridOrder()
{
    for (int c = 0; c < GridColumnCount; ++c) {
        if (GridColumns[size_t(c)].column != GridColumn(c))
            return false;
    }
    return true;
}
static_assert(inGridOrder(), "GridColumns lists the columns in the order of GridColumn");

constexpr const GridColumnInfo &gridColumn(int column)
{
    return GridColumns[size_t(column)];
}

constexpr const GridColumnInfo &gridColumn(GridColumn column)
{
    return gridColumn(int(column));
}

// The header of a grid column as the window writes it, without a sort marker.
inline QString columnHeader(int column)
{
    return QString::fromUtf16(gridColumn(column).header);
}

// How many columns keep their texts in this form.
constexpr size_t storedCount(Storage storage)
{
    size_t count = 0;
    for (const GridColumnInfo &column : GridColumns)
        count += column.storage == storage;
    return count;
}

// The columns that keep their texts in this form, in the grid's order.
template <Storage S> constexpr std::array<GridColumn, storedCount(S)> storedColumns()
{
    std::array<GridColumn, storedCount(S)> columns{};
    size_t k = 0;
    for (const GridColumnInfo &column : GridColumns) {
        if (column.storage == S)
            columns[k++] = column.column;
    }
    return columns;
}

constexpr TextColumn::Kind textColumnKind(Storage storage)
{
    switch (storage) {
    case Storage::Distinct:
        return TextColumn::Kind::Distinct;
    case Storage::Number:
        return TextColumn::Kind::Number;
    default:
        return TextColumn::Kind::Plain;
    }
}
