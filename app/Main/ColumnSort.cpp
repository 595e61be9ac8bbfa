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

// A text key with its first 16 code units packed into integers, first unit highest, so that
// most comparisons are decided without reading the text. Units past the end count as 0, and
// the whole texts decide when the packed units are equal, so the order is that of the texts.
struct TextKey
{
    static constexpr qsizetype PackedUnits = 16;
    std::array<uint64_t, PackedUnits / 4> packed{};
    QStringView text;

    explicit TextKey(QStringView text)
        : text(text)
    {
        const qsizetype n = qMin(text.size(), PackedUnits);
        for (qsizetype i = 0; i < n; ++i)
            packed[size_t(i / 4)] |= uint64_t(text[i].unicode()) << (48 - 16 * (i % 4));
    }

    friend bool operator<(const TextKey &a, const TextKey &b)
    {
        if (a.packed != b.packed)
            return a.packed < b.packed;
        // QStringView orders by UTF-16 code units, with no locale rules.
        return a.text < b.text;
    }
};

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
        std::vector<Entry<TextKey>> entries;
        entries.reserve(size_t(view.size()));
        for (const int32_t p : view)
            entries.push_back({TextKey(texts[p]), p});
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
