#include "SearchFilter.h"

#include "PlayerNumber.h"
#include "PlayerTable.h"

#include <array>

namespace {

struct Range
{
    const TextColumn *column;
    // The grid column that shows it, to name it when its text is no whole number.
    int gridColumn;
    int32_t min;
    int32_t max;
    // A bound of 0 means no bound, except for the "Тур" pair.
    bool zeroIsBound;
};

bool textPasses(QStringView wanted, QStringView value)
{
    return wanted.isEmpty() || value == wanted;
}

bool rangePasses(const PlayerTable &table, const Range &range, int32_t p)
{
    const bool testMin = range.zeroIsBound || range.min != 0;
    const bool testMax = range.zeroIsBound || range.max != 0;
    if (!testMin && !testMax)
        return true;
    // Converting once serves both tests: the text is the same when the second is reached.
    const int32_t value = playerNumber(table, *range.column, range.gridColumn, p);
    return (!testMin || value >= range.min) && (!testMax || value <= range.max);
}

} // namespace

void FindData(PlayerTable &table, const SearchTexts &texts)
{
    const std::array<Range, 7> ranges = {{
        {&table.AgeArr, 6, toInt32(texts.AgeMin), toInt32(texts.AgeMax), false},
        {&table.TalentArr, 7, toInt32(texts.TalentMin), toInt32(texts.TalentMax), false},
        {&table.ZPArr, 12, toInt32(texts.ExpMin), toInt32(texts.ExpMax), false},
        {&table.PowerArr, 8, toInt32(texts.PowerMin), toInt32(texts.PowerMax), false},
        {&table.HealthArr, 9, toInt32(texts.HealthMin), toInt32(texts.HealthMax), false},
        {&table.PriceArr, 11, toInt32(texts.PriceMin), toInt32(texts.PriceMax), false},
        {&table.TurArr, 13, toInt32(texts.TurMin), toInt32(texts.TurMax), true},
    }};

    table.FoundIdx.clear();
    table.FoundIdx.reserve(table.ViewIdx.size());
    for (const int32_t p : std::as_const(table.ViewIdx)) {
        if (!textPasses(texts.Pos, table.PosArr[p]) ||
            !textPasses(texts.Country, table.CountryArr[p]) ||
            !textPasses(texts.Club, table.ClubArr[p]))
            continue;
        bool passes = true;
        for (const Range &range : ranges) {
            if (!rangePasses(table, range, p)) {
                passes = false;
                break;
            }
        }
        if (passes)
            table.FoundIdx.append(p);
    }
    table.ViewIdx = table.FoundIdx;
}

void searchPlayers(PlayerTable &table, const SearchTexts &texts, bool inFound)
{
    if (inFound) {
        FindData(table, texts);
        return;
    }
    QList<int32_t> before = std::move(table.ViewIdx);
    table.showAllPlayers();
    try {
        FindData(table, texts);
    } catch (...) {
        table.ViewIdx = std::move(before);
        throw;
    }
}
