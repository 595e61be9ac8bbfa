#include "ColumnSort.h"

#include "IntegerConversion.h"
#include "PlayerTable.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

enum class SortKeyKind
{
    PlayerIndex,
    Text,
    Number,
    Score
};

struct ColumnKey
{
    SortKeyKind kind;
    TextColumn PlayerTable::*texts;
};

// The key of each grid column. The flag column shows the country and sorts by it.
constexpr std::array<ColumnKey, 14> ColumnKeys = {{
    {SortKeyKind::PlayerIndex, nullptr},
    {SortKeyKind::Text, &PlayerTable::PosArr},
    {SortKeyKind::Text, &PlayerTable::NameArr},
    {SortKeyKind::Text, &PlayerTable::CountryArr},
    {SortKeyKind::Text, &PlayerTable::CountryArr},
    {SortKeyKind::Text, &PlayerTable::ClubArr},
    {SortKeyKind::Number, &PlayerTable::AgeArr},
    {SortKeyKind::Number, &PlayerTable::TalentArr},
    {SortKeyKind::Number, &PlayerTable::PowerArr},
    {SortKeyKind::Number, &PlayerTable::HealthArr},
    {SortKeyKind::Score, nullptr},
    {SortKeyKind::Number, &PlayerTable::PriceArr},
    {SortKeyKind::Number, &PlayerTable::ZPArr},
    {SortKeyKind::Number, &PlayerTable::TurArr},
}};

template <typename Key> struct Entry
{
    Key key;
    int32_t player;
};

// Sorts entries built from the view in view order, so that a stable sort keeps equal keys
// in view order whichever way it runs.
template <typename Key>
void sortEntries(PlayerTable &table, std::vector<Entry<Key>> &entries, bool ascending)
{
    if (ascending)
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry<Key> &a, const Entry<Key> &b) { return a.key < b.key; });
    else
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry<Key> &a, const Entry<Key> &b) { return b.key < a.key; });

    table.FoundIdx.resize(qsizetype(entries.size()));
    std::transform(entries.begin(), entries.end(), table.FoundIdx.begin(),
                   [](const Entry<Key> &entry) { return entry.player; });
    table.ViewIdx = table.FoundIdx;
}

} // namespace

void sortView(PlayerTable &table, int column, bool ascending)
{
    const QList<int32_t> &view = table.ViewIdx;
    table.FoundIdx.clear();
    Q_ASSERT(column >= 0 && column < int(ColumnKeys.size()));
    const ColumnKey &key = ColumnKeys[size_t(column)];
    if (key.kind == SortKeyKind::Text) {
        const TextColumn &texts = table.*key.texts;
        // QStringView orders by UTF-16 code units, with no locale rules.
        std::vector<Entry<QStringView>> entries;
        entries.reserve(size_t(view.size()));
        for (const int32_t p : view)
            entries.push_back({texts[p], p});
        sortEntries(table, entries, ascending);
        return;
    }

    std::vector<Entry<int32_t>> entries;
    entries.reserve(size_t(view.size()));
    if (key.kind == SortKeyKind::PlayerIndex) {
        for (const int32_t p : view)
            entries.push_back({p, p});
    } else if (key.kind == SortKeyKind::Score) {
        for (const int32_t p : view)
            entries.push_back({table.SVScore[p], p});
    } else {
        const TextColumn &texts = table.*key.texts;
        for (const int32_t p : view)
            entries.push_back({toInt32(texts[p]), p});
    }
    sortEntries(table, entries, ascending);
}
