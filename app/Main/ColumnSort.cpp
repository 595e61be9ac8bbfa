#include "ColumnSort.h"

#include "PlayerNumber.h"
#include "PlayerTable.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>
#include <unordered_map>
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

// Ranks texts: equal texts share a rank, and ranks order as the texts do by their UTF-16 code
// units. Each text is hashed once and only the distinct texts are sorted, so a column of a
// million players and a few hundred clubs sorts a few hundred texts.
class TextRanks
{
public:
    // The rank of the text of each of count entries, entry i holding player playerAt(i).
    template <typename PlayerAt>
    static std::vector<uint32_t> rank(const TextColumn &texts, qsizetype count, PlayerAt playerAt)
    {
        TextRanks ranks(count);
        std::vector<uint32_t> ids(size_t(count), 0);
        // The texts are hashed some entries ahead of their lookup, and their slots fetched
        // meanwhile: the lookups are scattered over a table larger than the cache.
        std::array<uint64_t, Ahead> hashes{};
        for (qsizetype i = 0; i < count + Ahead; ++i) {
            const size_t ring = size_t(i) % Ahead;
            if (i >= Ahead)
                ids[size_t(i - Ahead)] = ranks.idOf(hashes[ring], texts[playerAt(i - Ahead)]);
            if (i < count) {
                hashes[ring] = hashOf(texts[playerAt(i)]);
                __builtin_prefetch(&ranks.m_slots[hashes[ring] & ranks.m_mask]);
            }
        }
        // Equal hashes were taken for equal texts; a text that only shares its hash with
        // another is told apart here, by the whole texts, fetched some entries ahead.
        for (qsizetype i = 0; i < count; ++i) {
            if (i + Ahead < count)
                __builtin_prefetch(ranks.m_texts[ids[size_t(i + Ahead)]].utf16());
            const QStringView text = texts[playerAt(i)];
            if (!sameText(text, ranks.m_texts[ids[size_t(i)]]))
                ids[size_t(i)] = ranks.idOfCollided(text);
        }
        const std::vector<uint32_t> rankOfId = ranks.sortRanks();
        for (uint32_t &id : ids)
            id = rankOfId[id];
        return ids;
    }

private:
    static constexpr qsizetype Ahead = 16;

    // Room for as many distinct texts as entries is only address space until it is used;
    // it spares the copies of a growing list.
    explicit TextRanks(qsizetype count)
    {
        m_texts.reserve(size_t(count));
        m_hashes.reserve(size_t(count));
        m_distinct.reserve(size_t(count));
        resize(1024);
    }

    // The slot of a text is chosen by the lower half of its hash and checked by the upper one.
    struct Slot
    {
        uint32_t check;
        uint32_t id; // Empty when 0, else the distinct text's id + 1.
    };

    static bool sameText(QStringView a, QStringView b)
    {
        return a.size() == b.size() &&
               std::memcmp(a.utf16(), b.utf16(), size_t(a.size()) * sizeof(char16_t)) == 0;
    }

    static uint64_t load8(const char *bytes)
    {
        uint64_t value;
        std::memcpy(&value, bytes, 8);
        return value;
    }

    // Both halves of the 128-bit product folded together.
    static uint64_t mix(uint64_t a, uint64_t b)
    {
        const unsigned __int128 product = (unsigned __int128)a * b;
        return uint64_t(product) ^ uint64_t(product >> 64);
    }

    // A hash of a fixed amount of work for texts of up to eight code units, the length of
    // most of the column's texts, and of one product per further eight otherwise.
    static uint64_t hashOf(QStringView text)
    {
        constexpr uint64_t Seed0 = 0xA0761D6478BD642Full;
        constexpr uint64_t Seed1 = 0xE7037ED1A0B428DBull;
        const char *bytes = reinterpret_cast<const char *>(text.utf16());
        const size_t n = size_t(text.size()) * sizeof(char16_t);
        uint64_t a = 0;
        uint64_t b = 0;
        uint64_t h = Seed0;
        if (n >= 8) {
            size_t at = 0;
            for (; at + 16 < n; at += 16)
                h = mix(load8(bytes + at) ^ Seed1, load8(bytes + at + 8) ^ h);
            a = load8(bytes + (n >= 16 ? n - 16 : 0));
            b = load8(bytes + n - 8);
        } else if (n >= 4) {
            uint32_t first;
            uint32_t last;
            std::memcpy(&first, bytes, 4);
            std::memcpy(&last, bytes + n - 4, 4);
            a = first;
            b = last;
        } else if (n == 2) {
            uint16_t unit;
            std::memcpy(&unit, bytes, 2);
            a = unit;
        }
        return mix(Seed1 ^ n, mix(a ^ Seed1, b ^ h));
    }

    // The id of the first text met with this hash; a new id when it is new, for the text of
    // the entry that is to get it.
    uint32_t idOf(uint64_t hash, QStringView text)
    {
        const uint32_t check = uint32_t(hash >> 32);
        for (size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
            Slot &slot = m_slots[at];
            if (slot.check == check && slot.id != 0)
                return slot.id - 1;
            if (slot.id == 0) {
                slot = {check, uint32_t(m_texts.size()) + 1};
                addText(text, hash);
                if (m_texts.size() * 4 > m_slots.size() * 3)
                    resize(m_slots.size() * 2);
                return uint32_t(m_texts.size()) - 1;
            }
        }
    }

    // Texts whose hash belongs to another text: found by the whole text.
    uint32_t idOfCollided(QStringView text)
    {
        const auto [found, added] = m_collided.try_emplace(
            std::u16string_view(text.utf16(), size_t(text.size())), uint32_t(m_texts.size()));
        if (added)
            addText(text, hashOf(text));
        return found->second;
    }

    // A distinct text, with its first code units packed while the text is at hand.
    void addText(QStringView text, uint64_t hash)
    {
        Prefix prefix{};
        for (qsizetype i = 0; i < PrefixUnits; ++i) {
            const uint64_t unit = i < text.size() ? text[i].unicode() : 0;
            prefix[size_t(i / 4)] = prefix[size_t(i / 4)] << 16 | unit;
        }
        m_distinct.push_back({prefix, uint32_t(m_texts.size())});
        m_texts.push_back(text);
        m_hashes.push_back(hash);
    }

    void resize(size_t slotCount)
    {
        m_slots.assign(slotCount, Slot{0, 0});
        m_mask = slotCount - 1;
        for (uint32_t id = 0; id < m_texts.size(); ++id) {
            const uint64_t hash = m_hashes[id];
            size_t at = hash & m_mask;
            while (m_slots[at].id != 0)
                at = (at + 1) & m_mask;
            m_slots[at] = {uint32_t(hash >> 32), id + 1};
        }
    }

    // The rank of every distinct text, by its id. The texts are ordered by their first code
    // units packed into integers, and by the whole texts where those are equal.
    std::vector<uint32_t> sortRanks()
    {
        std::sort(m_distinct.begin(), m_distinct.end(),
                  [this](const Distinct &a, const Distinct &b) {
                      for (size_t word = 0; word < a.prefix.size(); ++word) {
                          if (a.prefix[word] != b.prefix[word])
                              return a.prefix[word] < b.prefix[word];
                      }
                      // QStringView orders by UTF-16 code units, with no locale rules.
                      return m_texts[a.id] < m_texts[b.id];
                  });
        std::vector<uint32_t> rankOfId(m_distinct.size());
        for (uint32_t rank = 0; rank < m_distinct.size(); ++rank)
            rankOfId[m_distinct[rank].id] = rank;
        return rankOfId;
    }

    static constexpr qsizetype PrefixUnits = 16;
    using Prefix = std::array<uint64_t, PrefixUnits / 4>;
    struct Distinct
    {
        Prefix prefix;
        uint32_t id;
    };

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    std::vector<QStringView> m_texts;
    std::vector<uint64_t> m_hashes;
    std::vector<Distinct> m_distinct;
    std::unordered_map<std::u16string_view, uint32_t> m_collided;
};

// The keys of count players, entry i holding player playerAt(i), as unsigned integers in the
// order of the sort. A number whose text is no whole number gets key 0 and its entry is noted
// in bad.
template <typename PlayerAt>
std::vector<uint32_t> readKeys(const PlayerTable &table, int column, qsizetype count,
                               PlayerAt playerAt, std::vector<qsizetype> &bad)
{
    const ColumnKey &key = ColumnKeys[size_t(column)];
    if (key.kind == SortKeyKind::Text)
        return TextRanks::rank(table.*key.texts, count, playerAt);
    std::vector<uint32_t> keys(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        const int32_t p = playerAt(i);
        switch (key.kind) {
        case SortKeyKind::PlayerIndex:
            keys[size_t(i)] = uint32_t(p);
            break;
        case SortKeyKind::Score:
            keys[size_t(i)] = unsignedKey(table.SVScore[p]);
            break;
        default: {
            int32_t value;
            if (readInt32((table.*key.texts)[p], value))
                keys[size_t(i)] = unsignedKey(value);
            else
                bad.push_back(i);
        }
        }
    }
    return keys;
}

// The view's entries with their keys, in view order. The keys of a text column, or of a number
// column, are read for the whole column in player order, which walks memory in sequence
// whatever the view's order, unless the view holds only a few of the players.
std::vector<Item> viewItems(const PlayerTable &table, int column)
{
    const QList<int32_t> &view = table.ViewIdx;
    const SortKeyKind kind = ColumnKeys[size_t(column)].kind;
    const bool wholeColumn = (kind == SortKeyKind::Text || kind == SortKeyKind::Number) &&
                             view.size() >= table.size() / 4;
    std::vector<Item> items(size_t(view.size()));
    std::vector<qsizetype> bad;
    if (!wholeColumn) {
        const std::vector<uint32_t> keys = readKeys(
            table, column, view.size(), [&view](qsizetype i) { return view[i]; }, bad);
        if (!bad.empty()) {
            const int32_t p = view[bad.front()];
            throwPlayerNotWholeNumber(table, p, column, (table.*ColumnKeys[column].texts)[p]);
        }
        for (qsizetype i = 0; i < view.size(); ++i)
            items[size_t(i)] = makeItem(keys[size_t(i)], view[i]);
        return items;
    }

    const std::vector<uint32_t> keys = readKeys(
        table, column, table.size(), [](qsizetype i) { return int32_t(i); }, bad);
    if (!bad.empty()) {
        // Only the players of the view count, and the first of them in view order is named.
        std::vector<bool> isBad(size_t(table.size()), false);
        for (const qsizetype p : bad)
            isBad[size_t(p)] = true;
        for (const int32_t p : view) {
            if (isBad[size_t(p)])
                throwPlayerNotWholeNumber(table, p, column, (table.*ColumnKeys[column].texts)[p]);
        }
    }
    for (qsizetype i = 0; i < view.size(); ++i)
        items[size_t(i)] = makeItem(keys[size_t(view[i])], view[i]);
    return items;
}

// Writes the players of the items into sorted, ordered by key, equal keys in the order they
// come in: a counting sort on each digit of the keys' spread, lowest first, the last one
// writing the players. Digits of at most 11 bits keep the buckets few enough for the
// scattered writes to stay in cache.
void radixSort(std::vector<Item> &items, QList<int32_t> &sorted)
{
    sorted.resize(qsizetype(items.size()));
    if (items.empty())
        return;
    const auto [low, high] = std::minmax_element(items.begin(), items.end());
    const uint32_t least = keyOf(*low);
    const uint32_t spread = keyOf(*high) - least;
    const int bits = std::bit_width(spread);
    const int passes = std::max(1, (bits + 10) / 11);
    const int digitBits = (bits + passes - 1) / passes;
    const uint32_t digitMask = (uint32_t(1) << digitBits) - 1;

    std::vector<Item> between(passes > 1 ? items.size() : 0);
    std::vector<uint32_t> starts(size_t(digitMask) + 2);
    for (int pass = 0; pass < passes; ++pass) {
        const int shift = pass * digitBits;
        const auto digit = [&](Item item) { return ((keyOf(item) - least) >> shift) & digitMask; };
        std::fill(starts.begin(), starts.end(), 0);
        for (const Item item : items)
            ++starts[digit(item) + 1];
        for (size_t d = 1; d < starts.size(); ++d)
            starts[d] += starts[d - 1];
        if (pass == passes - 1) {
            for (const Item item : items)
                sorted[starts[digit(item)]++] = int32_t(uint32_t(item));
        } else {
            for (const Item item : items)
                between[starts[digit(item)]++] = item;
            items.swap(between);
        }
    }
}

} // namespace

void sortView(PlayerTable &table, int column, bool ascending)
{
    Q_ASSERT(column >= 0 && column < int(ColumnKeys.size()));
    table.FoundIdx.clear();
    // Every key is read before the view changes: a text that is no whole number stops the
    // sort with the view as it was.
    std::vector<Item> items = viewItems(table, column);
    // Reversed keys give the descending order with equal keys still in view order.
    if (!ascending) {
        for (Item &item : items)
            item ^= Item(0xFFFFFFFFu) << 32;
    }
    radixSort(items, table.FoundIdx);
    table.ViewIdx = table.FoundIdx;
}
