// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/SearchFilter.h"

#include "Main/PlayerNumber.h"
#include "Main/PlayerTable.h"
#include "table/ParallelPass.h"

#include <array>

namespace {

struct Range
{
    const TextColumn *column;
    // The grid column that shows it, to name it when its text is no whole number.
    int gridColumn;
    int32_t min;
    int32_t max;
    bool testMin;
    bool testMax;
};

// A text a player's column must hold, when one is asked for. In a column of few distinct values
// it is looked up once among them, and players are then told apart by their indices.
class WantedText final
{
public:
    WantedText(const TextColumn &column, QStringView wanted)
        : m_column(column)
        , m_wanted(wanted)
        , m_byIndex(!wanted.isEmpty() && column.kind() == TextColumn::Kind::Distinct)
    {
        for (qsizetype k = 0; m_byIndex && k < column.distinctCount(); ++k) {
            if (column.distinctValue(k) == wanted) {
                m_index = int32_t(k);
                break;
            }
        }
    }

    bool passes(int32_t p) const
    {
        if (m_byIndex)
            return m_column.index(p) == m_index;
        return m_wanted.isEmpty() || m_column[p] == m_wanted;
    }

private:
    const TextColumn &m_column;
    QStringView m_wanted;
    bool m_byIndex;
    int32_t m_index = -1; // No player's when the text is none of the values.
};

// The ranges that set a bound, in the order they are tested. A bound of 0 means no bound,
// except for the "Тур" pair, which always applies.
struct Ranges
{
    std::array<Range, 7> ranges;
    size_t count = 0;

    void add(const TextColumn &column, int gridColumn, const QString &min, const QString &max,
             bool zeroIsBound = false)
    {
        const Range range{&column, gridColumn, toInt32(min), toInt32(max), false, false};
        const bool testMin = zeroIsBound || range.min != 0;
        const bool testMax = zeroIsBound || range.max != 0;
        if (testMin || testMax) {
            ranges[count] = range;
            ranges[count].testMin = testMin;
            ranges[count].testMax = testMax;
            ++count;
        }
    }
};

// Keeps the players playerAt(0) to playerAt(count - 1) that pass every criterion, in that order.
template <typename PlayerAt>
void findPlayers(PlayerTable &table, const SearchTexts &texts, qsizetype count,
                 const PlayerAt &playerAt)
{
    Ranges active;
    active.add(table.AgeArr, 6, texts.AgeMin, texts.AgeMax);
    active.add(table.TalentArr, 7, texts.TalentMin, texts.TalentMax);
    active.add(table.ZPArr, 12, texts.ExpMin, texts.ExpMax);
    active.add(table.PowerArr, 8, texts.PowerMin, texts.PowerMax);
    active.add(table.HealthArr, 9, texts.HealthMin, texts.HealthMax);
    active.add(table.PriceArr, 11, texts.PriceMin, texts.PriceMax);
    active.add(table.TurArr, 13, texts.TurMin, texts.TurMax, true);

    const WantedText pos(table.PosArr, texts.Pos);
    const WantedText country(table.CountryArr, texts.Country);
    const WantedText club(table.ClubArr, texts.Club);
    filterPlayers(count, playerAt, table.FoundIdx, [&](int32_t p) {
        if (!pos.passes(p) || !country.passes(p) || !club.passes(p))
            return false;
        for (size_t r = 0; r < active.count; ++r) {
            const Range &range = active.ranges[r];
            const int32_t value = playerNumber(table, *range.column, range.gridColumn, p);
            if ((range.testMin && value < range.min) || (range.testMax && value > range.max))
                return false;
        }
        return true;
    });
}

} // namespace

void FindData(PlayerTable &table, const SearchTexts &texts)
{
    const QList<int32_t> &view = table.ViewIdx;
    findPlayers(table, texts, view.size(), [&view](qsizetype i) { return view[i]; });
    table.ViewIdx = table.FoundIdx;
}

void searchPlayers(PlayerTable &table, const SearchTexts &texts, bool inFound)
{
    if (inFound) {
        FindData(table, texts);
        return;
    }
    // All players in file order are searched without listing them first; a search that fails
    // leaves the view as it was, so that it matches the grid.
    findPlayers(table, texts, table.size(), [](qsizetype i) { return int32_t(i); });
    table.ViewIdx = table.FoundIdx;
}
