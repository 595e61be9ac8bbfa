#include "ColumnSort.h"

#include "PlayerNumber.h"
#include "PlayerTable.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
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

// A view entry ready to sort: its key in the upper half, ordered as unsigned, and its player in
// the lower half.
using Item = uint64_t;

Item makeItem(uint32_t key, int32_t player)
{
    return Item(key) << 32 | uint32_t(player);
}

uint32_t keyOf(Item item)
{
    return uint32_t(item >> 32);
}

// Signed keys as unsigned ones in the same order.
uint32_t unsignedKey(int32_t key)
{
    return uint32_t(key) ^ 0x80000000u;
}

// Ranks the distinct texts of the view: equal texts share a rank, and ranks order as the texts
// do by their UTF-16 code units. A text is hashed once, and only the distinct texts are sorted.
class TextRanks
{
public:
    // Puts the rank of each view entry's text into the upper half of its item.
    static void rank(const TextColumn &texts, const QList<int32_t> &view, std::vector<Item> &items)
    {
        TextRanks ranks(view.size());
        for (qsizetype i = 0; i < view.size(); ++i)
            items[size_t(i)] = makeItem(ranks.idOf(texts[view[i]]), view[i]);
        const std::vector<uint32_t> rankOfId = ranks.sortedRanks();
        for (Item &item : items)
            item = makeItem(rankOfId[keyOf(item)], int32_t(uint32_t(item)));
    }

private:
    explicit TextRanks(qsizetype entries)
    {
        // Start small: most columns hold a few hundred distinct texts among any number of players.
        resize(std::min<size_t>(1024, std::bit_ceil(size_t(entries) * 2 + 2)));
    }

    struct Slot
    {
        uint32_t hash;
        uint32_t id; // Empty when 0, else the distinct text's id + 1.
    };

    static uint32_t hashOf(QStringView text)
    {
        uint64_t h = 0x9E3779B97F4A7C15ull ^ uint64_t(text.size());
        const char *bytes = reinterpret_cast<const char *>(text.utf16());
        size_t left = size_t(text.size()) * 2;
        for (; left >= 8; left -= 8, bytes += 8) {
            uint64_t chunk;
            std::memcpy(&chunk, bytes, 8);
            h = (h ^ chunk) * 0xBF58476D1CE4E5B9ull;
            h ^= h >> 29;
        }
        if (left > 0) {
            uint64_t chunk = 0;
            std::memcpy(&chunk, bytes, left);
            h = (h ^ chunk) * 0xBF58476D1CE4E5B9ull;
        }
        h = (h ^ (h >> 32)) * 0x94D049BB133111EBull;
        return uint32_t(h ^ (h >> 29));
    }

    uint32_t idOf(QStringView text)
    {
        const uint32_t hash = hashOf(text);
        for (size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
            Slot &slot = m_slots[at];
            if (slot.id == 0) {
                slot = {hash, uint32_t(m_texts.size()) + 1};
                m_texts.push_back(text);
                if (m_texts.size() * 2 > m_slots.size())
                    resize(m_slots.size() * 2);
                return uint32_t(m_texts.size()) - 1;
            }
            if (slot.hash == hash && m_texts[slot.id - 1] == text)
                return slot.id - 1;
        }
    }

    void resize(size_t slotCount)
    {
        m_slots.assign(slotCount, Slot{0, 0});
        m_mask = slotCount - 1;
        for (uint32_t id = 0; id < m_texts.size(); ++id) {
            const uint32_t hash = hashOf(m_texts[id]);
            size_t at = hash & m_mask;
            while (m_slots[at].id != 0)
                at = (at + 1) & m_mask;
            m_slots[at] = {hash, id + 1};
        }
    }

    // The rank of every distinct text, by its id. The texts are ordered by their first four
    // code units packed into an integer, and by the whole texts where those are equal.
    std::vector<uint32_t> sortedRanks() const
    {
        struct Distinct
        {
            uint64_t prefix;
            uint32_t id;
        };
        std::vector<Distinct> order(m_texts.size());
        for (uint32_t id = 0; id < m_texts.size(); ++id) {
            const QStringView text = m_texts[id];
            uint64_t prefix = 0;
            for (qsizetype i = 0; i < 4; ++i)
                prefix = prefix << 16 | (i < text.size() ? text[i].unicode() : 0);
            order[id] = {prefix, id};
        }
        std::sort(order.begin(), order.end(), [this](const Distinct &a, const Distinct &b) {
            if (a.prefix != b.prefix)
                return a.prefix < b.prefix;
            // QStringView orders by UTF-16 code units, with no locale rules.
            return m_texts[a.id] < m_texts[b.id];
        });
        std::vector<uint32_t> rankOfId(m_texts.size());
        for (uint32_t rank = 0; rank < order.size(); ++rank)
            rankOfId[order[rank].id] = rank;
        return rankOfId;
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    std::vector<QStringView> m_texts;
};

// Orders the items by key, keeping equal keys in the order they come in: a counting sort on
// each digit of the keys' spread, at most two of them, lowest first.
void radixSort(std::vector<Item> &items)
{
    if (items.size() < 2)
        return;
    const auto [low, high] = std::minmax_element(items.begin(), items.end());
    const uint32_t least = keyOf(*low);
    const uint32_t spread = keyOf(*high) - least;
    if (spread == 0)
        return;
    const int bits = std::bit_width(spread);
    const int passes = bits > 16 ? 2 : 1;
    const int digitBits = (bits + passes - 1) / passes;
    const uint32_t digitMask = (uint32_t(1) << digitBits) - 1;

    std::vector<Item> sorted(items.size());
    std::vector<uint32_t> starts(size_t(digitMask) + 2);
    for (int pass = 0; pass < passes; ++pass) {
        const int shift = pass * digitBits;
        const auto digit = [&](Item item) { return ((keyOf(item) - least) >> shift) & digitMask; };
        std::fill(starts.begin(), starts.end(), 0);
        for (const Item item : items)
            ++starts[digit(item) + 1];
        for (size_t d = 1; d < starts.size(); ++d)
            starts[d] += starts[d - 1];
        for (const Item item : items)
            sorted[starts[digit(item)]++] = item;
        items.swap(sorted);
    }
}

} // namespace

void sortView(PlayerTable &table, int column, bool ascending)
{
    Q_ASSERT(column >= 0 && column < int(ColumnKeys.size()));
    const QList<int32_t> &view = table.ViewIdx;
    const ColumnKey &key = ColumnKeys[size_t(column)];
    table.FoundIdx.clear();

    // Every key is gathered, in view order, before the view changes: a text that is no whole
    // number stops the sort with the view as it was.
    std::vector<Item> items(size_t(view.size()));
    switch (key.kind) {
    case SortKeyKind::PlayerIndex:
        for (qsizetype i = 0; i < view.size(); ++i)
            items[size_t(i)] = makeItem(uint32_t(view[i]), view[i]);
        break;
    case SortKeyKind::Score:
        for (qsizetype i = 0; i < view.size(); ++i)
            items[size_t(i)] = makeItem(unsignedKey(table.SVScore[view[i]]), view[i]);
        break;
    case SortKeyKind::Number: {
        const TextColumn &texts = table.*key.texts;
        for (qsizetype i = 0; i < view.size(); ++i)
            items[size_t(i)] =
                makeItem(unsignedKey(playerNumber(table, texts, column, view[i])), view[i]);
        break;
    }
    case SortKeyKind::Text:
        TextRanks::rank(table.*key.texts, view, items);
        break;
    }
    // Reversed keys give the descending order with equal keys still in view order.
    if (!ascending) {
        for (Item &item : items)
            item ^= Item(0xFFFFFFFFu) << 32;
    }
    radixSort(items);

    table.FoundIdx.resize(qsizetype(items.size()));
    std::transform(items.begin(), items.end(), table.FoundIdx.begin(),
                   [](Item item) { return int32_t(uint32_t(item)); });
    table.ViewIdx = table.FoundIdx;
}
