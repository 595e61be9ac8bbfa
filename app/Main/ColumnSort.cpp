// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/ColumnSort.h"

#include "Main/PlayerNumber.h"
#include "Main/PlayerTable.h"
#include "table/ParallelPass.h"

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

// Four code units from unit first on, packed into an integer that orders as they do; units
// past the end count as 0.
uint64_t packedUnits(QStringView text, qsizetype first)
{
    uint64_t packed = 0;
    for (qsizetype i = first; i < first + 4; ++i)
        packed = packed << 16 | (i < text.size() ? text[i].unicode() : 0u);
    return packed;
}

// A text's first code units packed into integers, so that most comparisons of texts are a
// comparison of integers.
constexpr qsizetype PrefixUnits = 16;
using Prefix = std::array<uint64_t, PrefixUnits / 4>;

// The code units from unit first on, packed.
Prefix prefixOf(QStringView text, qsizetype first = 0)
{
    Prefix prefix;
    for (size_t word = 0; word < prefix.size(); ++word)
        prefix[word] = packedUnits(text, first + qsizetype(word) * 4);
    return prefix;
}

// A text of id, its prefix at hand.
struct PrefixedText
{
    Prefix prefix;
    uint32_t id;
};

// Sorts the texts by their prefixes, and by the whole texts, found by id, where those are equal.
// Texts that share their prefix are sorted again by the code units after it, and so on, so that
// a thousand names starting alike ("Константинопольский-...") still compare as integers.
template <typename TextOf>
void sortPrefixed(std::vector<PrefixedText>::iterator begin,
                  std::vector<PrefixedText>::iterator end, const TextOf &textOf,
                  qsizetype first = 0)
{
    std::sort(begin, end,
              [](const PrefixedText &a, const PrefixedText &b) { return a.prefix < b.prefix; });
    const qsizetype next = first + PrefixUnits;
    for (auto run = begin; run != end;) {
        const auto runEnd = std::find_if(
            run + 1, end, [&](const PrefixedText &text) { return text.prefix != run->prefix; });
        if (runEnd - run > 1) {
            const bool longer = std::any_of(run, runEnd, [&](const PrefixedText &text) {
                return textOf(text.id).size() > next;
            });
            if (longer) {
                for (auto text = run; text != runEnd; ++text)
                    text->prefix = prefixOf(textOf(text->id), next);
                sortPrefixed(run, runEnd, textOf, next);
            } else {
                // Equal prefixes of texts this short differ only in their length, or not at all.
                // QStringView orders by UTF-16 code units, with no locale rules.
                std::sort(run, runEnd, [&textOf](const PrefixedText &a, const PrefixedText &b) {
                    return textOf(a.id) < textOf(b.id);
                });
            }
        }
        run = runEnd;
    }
}

template <typename TextOf> void sortPrefixed(std::vector<PrefixedText> &texts, TextOf textOf)
{
    sortPrefixed(texts.begin(), texts.end(), textOf);
}

// Ranks texts: equal texts share a rank, and ranks order as the texts do by their UTF-16 code
// units. Each text is hashed once and only the distinct texts are sorted, so a million names
// of which 150 000 differ sort 150 000 texts. A large column is cut
// by the texts' first code units into parts ranked side by side, each on its own thread:
// every text of a part orders before every text of the next one.
class TextRanks final
{
public:
    // The rank of the text of each of count entries, entry i holding player playerAt(i).
    template <typename PlayerAt>
    static std::vector<uint32_t> rank(const TextColumn &texts, qsizetype count, PlayerAt playerAt)
    {
        const std::vector<uint64_t> bounds = partBounds(texts, count, playerAt);
        if (bounds.empty()) {
            std::vector<uint32_t> ranks;
            rankPart(
                texts, count, playerAt, [](qsizetype) { return true; }, ranks);
            return ranks;
        }

        // Each thread writes only lists of its own, or its own run of entries: threads that
        // wrote next to one another would fight over the cache lines.
        const int parts = int(bounds.size()) + 1;
        std::vector<uint8_t> partOf(static_cast<size_t>(count));
        runTogether(parts, [&](int run) {
            for (qsizetype i = count * run / parts; i < count * (run + 1) / parts; ++i) {
                const uint64_t first = packedUnits(texts[playerAt(i)], 0);
                partOf[size_t(i)] =
                    uint8_t(std::upper_bound(bounds.begin(), bounds.end(), first) - bounds.begin());
            }
        });
        std::vector<std::vector<uint32_t>> partRanks(static_cast<size_t>(parts));
        std::vector<uint32_t> distinctInPart(static_cast<size_t>(parts), 0);
        runTogether(parts, [&](int part) {
            distinctInPart[size_t(part)] = rankPart(
                texts, count, playerAt, [&](qsizetype i) { return partOf[size_t(i)] == part; },
                partRanks[size_t(part)]);
        });

        // The ranks of a part follow those of the parts before it.
        std::vector<uint32_t> firstRank(static_cast<size_t>(parts), 0);
        for (int part = 1; part < parts; ++part)
            firstRank[size_t(part)] =
                firstRank[size_t(part - 1)] + distinctInPart[size_t(part - 1)];
        std::vector<size_t> next(static_cast<size_t>(parts), 0);
        std::vector<uint32_t> ranks(static_cast<size_t>(count));
        for (qsizetype i = 0; i < count; ++i) {
            const uint8_t part = partOf[size_t(i)];
            ranks[size_t(i)] = firstRank[part] + partRanks[part][next[part]++];
        }
        return ranks;
    }

private:
    // Puts into ranks, in entry order, the rank of the text of each entry for which inPart
    // holds, among the texts of those entries; returns the number of distinct texts among them.
    template <typename PlayerAt, typename InPart>
    static uint32_t rankPart(const TextColumn &texts, qsizetype count, const PlayerAt &playerAt,
                             const InPart &inPart, std::vector<uint32_t> &ranks)
    {
        TextRanks distinct(count);
        ranks.reserve(size_t(count));
        for (qsizetype i = 0; i < count; ++i) {
            if (inPart(i)) {
                const QStringView text = texts[playerAt(i)];
                ranks.push_back(distinct.idOf(hashOf(text), text));
            }
        }
        // Equal hashes were taken for equal texts; a text that only shares its hash with
        // another is told apart here, by the whole texts.
        size_t at = 0;
        for (qsizetype i = 0; i < count; ++i) {
            if (!inPart(i))
                continue;
            const QStringView text = texts[playerAt(i)];
            if (!sameText(text, distinct.m_texts[ranks[at]]))
                ranks[at] = distinct.idOfCollided(text);
            ++at;
        }
        const std::vector<uint32_t> rankOfId = distinct.sortRanks();
        for (uint32_t &id : ranks)
            id = rankOfId[id];
        return uint32_t(rankOfId.size());
    }

    // Where the parts meet: part k holds the texts whose first four units, packed, are at least
    // bound k - 1 and less than bound k. The bounds are spread evenly over a sample of texts.
    // None when the column is small, the machine has one core, or the sample shows few distinct
    // texts: those rank quickly on one thread.
    template <typename PlayerAt>
    static std::vector<uint64_t> partBounds(const TextColumn &texts, qsizetype count,
                                            PlayerAt playerAt)
    {
        const int parts = partsFor(count);
        if (parts == 1)
            return {};
        constexpr qsizetype Samples = 1024;
        std::vector<QStringView> sample(Samples);
        for (qsizetype k = 0; k < Samples; ++k)
            sample[size_t(k)] = texts[playerAt(count * k / Samples)];
        std::sort(sample.begin(), sample.end());
        if (std::unique(sample.begin(), sample.end()) - sample.begin() < Samples / 2)
            return {};
        std::vector<uint64_t> bounds;
        for (int part = 1; part < parts; ++part)
            bounds.push_back(packedUnits(sample[size_t(Samples * part / parts)], 0));
        return bounds;
    }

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
        // An empty view may hold no pointer at all, which memcmp must not be given.
        return a.size() == b.size() &&
               (a.isEmpty() ||
                std::memcmp(a.utf16(), b.utf16(), size_t(a.size()) * sizeof(char16_t)) == 0);
    }

    static uint64_t load8(const char *bytes)
    {
        uint64_t value;
        std::memcpy(&value, bytes, 8);
        return value;
    }

    // Two words stirred into one; every bit of either reaches every bit of the result.
    static uint64_t mix(uint64_t a, uint64_t b)
    {
        uint64_t h = a * 0x9E3779B97F4A7C15ull ^ std::rotl(b * 0xC2B2AE3D27D4EB4Full, 31);
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        return h ^ (h >> 33);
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
        m_distinct.push_back({prefixOf(text), uint32_t(m_texts.size())});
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
        sortPrefixed(m_distinct, [this](uint32_t id) { return m_texts[id]; });
        std::vector<uint32_t> rankOfId(m_distinct.size());
        for (uint32_t rank = 0; rank < m_distinct.size(); ++rank)
            rankOfId[m_distinct[rank].id] = rank;
        return rankOfId;
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    std::vector<QStringView> m_texts;
    std::vector<uint64_t> m_hashes;
    std::vector<PrefixedText> m_distinct;
    std::unordered_map<std::u16string_view, uint32_t> m_collided;
};

// The rank of each distinct value of a column of repeating texts, by its index: ranks order
// as the texts do by their UTF-16 code units, so that a million players sort by integers
// without a look at their texts.
std::vector<uint32_t> distinctRanks(const TextColumn &texts)
{
    const auto valueOf = [&texts](uint32_t k) { return texts.distinctValue(k); };
    std::vector<PrefixedText> order(size_t(texts.distinctCount()));
    for (uint32_t k = 0; k < order.size(); ++k)
        order[k] = {prefixOf(valueOf(k)), k};
    sortPrefixed(order, valueOf);
    std::vector<uint32_t> rankOf(order.size());
    uint32_t rank = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        if (k > 0 && (order[k].prefix != order[k - 1].prefix ||
                      valueOf(order[k].id) != valueOf(order[k - 1].id)))
            ++rank;
        rankOf[order[k].id] = rank;
    }
    return rankOf;
}

// The ranks of the view's texts of a column of any kind. They are ranked for the whole column
// in player order, which walks memory in sequence whatever the view's order, unless the view
// holds only a few of the players.
RawVector<uint32_t> textKeys(const PlayerTable &table, const TextColumn &texts)
{
    const QList<int32_t> &view = table.ViewIdx;
    if (view.size() < table.size() / 4) {
        const std::vector<uint32_t> ranks =
            TextRanks::rank(texts, view.size(), [&view](qsizetype i) { return view[i]; });
        return RawVector<uint32_t>(ranks.begin(), ranks.end());
    }
    const std::vector<uint32_t> playerRanks =
        TextRanks::rank(texts, table.size(), [](qsizetype i) { return int32_t(i); });
    RawVector<uint32_t> keys(static_cast<size_t>(view.size()));
    for (qsizetype i = 0; i < view.size(); ++i)
        keys[size_t(i)] = playerRanks[size_t(view[i])];
    return keys;
}

// The keys of the view's entries, in view order, as unsigned integers in the order of the sort.
// A number column is read in view order, so that the first text of the view that is no whole
// number is the one named.
RawVector<uint32_t> viewKeys(const PlayerTable &table, int column)
{
    const QList<int32_t> &view = table.ViewIdx;
    const ColumnKey &key = ColumnKeys[size_t(column)];
    RawVector<uint32_t> keys(static_cast<size_t>(view.size()));
    const auto fill = [&](const auto &keyOf) {
        for (qsizetype i = 0; i < view.size(); ++i)
            keys[size_t(i)] = keyOf(view[i]);
    };
    switch (key.kind) {
    case SortKeyKind::PlayerIndex:
        fill([](int32_t p) { return uint32_t(p); });
        break;
    case SortKeyKind::Score:
        fill([&table](int32_t p) { return unsignedKey(table.SVScore[p]); });
        break;
    case SortKeyKind::Number: {
        const TextColumn &texts = table.*key.texts;
        fill([&](int32_t p) { return unsignedKey(playerNumber(table, texts, column, p)); });
        break;
    }
    case SortKeyKind::Text: {
        const TextColumn &texts = table.*key.texts;
        if (texts.kind() != TextColumn::Kind::Distinct)
            return textKeys(table, texts);
        const std::vector<uint32_t> &ranks =
            texts.distinctRanks([&texts] { return distinctRanks(texts); });
        fill([&](int32_t p) { return ranks[size_t(texts.index(p))]; });
        break;
    }
    }
    return keys;
}

// The range of the keys, and whether they ever rise or fall from one entry to the next.
struct KeySpread
{
    uint32_t least;
    uint32_t most;
    bool rises;
    bool falls;
};

KeySpread spreadOf(const RawVector<uint32_t> &keys)
{
    KeySpread spread{keys[0], keys[0], false, false};
    for (size_t i = 1; i < keys.size(); ++i) {
        spread.least = std::min(spread.least, keys[i]);
        spread.most = std::max(spread.most, keys[i]);
        spread.rises |= keys[i] > keys[i - 1];
        spread.falls |= keys[i] < keys[i - 1];
    }
    return spread;
}

// A view in the reverse order of its keys, as a second sort by the same column leaves it: its
// runs of equal keys are copied, the last run first.
void copyRunsReversed(const RawVector<uint32_t> &keys, const QList<int32_t> &view, int32_t *out)
{
    for (size_t end = keys.size(); end > 0;) {
        size_t begin = end - 1;
        while (begin > 0 && keys[begin - 1] == keys[begin])
            --begin;
        out = std::copy(view.begin() + qsizetype(begin), view.begin() + qsizetype(end), out);
        end = begin;
    }
}

// The digits of a counting sort, lowest first, and where the next entry of each goes.
class Digits final
{
public:
    // A spread of up to 16 bits takes one pass when the entries are many (a list's prices crowd
    // into few of their 65536 buckets); a wider one takes digits of at most 11 bits, whose
    // buckets keep the scattered writes in cache: a million names in no order of theirs sort
    // faster in two passes of 9 bits than in one of 18.
    Digits(int bits, size_t entries)
    {
        constexpr int MostDigitBits = 11;
        constexpr int MostOnePassBits = 16;
        const int onePassBits =
            std::clamp(int(std::bit_width(entries)) + 1, MostDigitBits, MostOnePassBits);
        m_passes = bits <= onePassBits ? 1 : (bits + MostDigitBits - 1) / MostDigitBits;
        m_bits = (bits + m_passes - 1) / m_passes;
        m_mask = (uint32_t(1) << m_bits) - 1;
        m_buckets = size_t(m_mask) + 1;
        m_starts.assign(size_t(m_passes) * m_buckets + 1, 0);
    }

    int passes() const { return m_passes; }

    // Counts the buckets of every digit in one read of the keys, less least, and turns the
    // counts into where each bucket starts.
    void count(const RawVector<uint32_t> &keys, uint32_t least)
    {
        for (const uint32_t k : keys) {
            const uint32_t key = k - least;
            for (int pass = 0; pass < m_passes; ++pass)
                ++bucket(key, pass);
        }
        for (int pass = 0; pass < m_passes; ++pass) {
            uint32_t *const count = m_starts.data() + size_t(pass) * m_buckets;
            uint32_t sum = 0;
            for (size_t d = 0; d < m_buckets; ++d) {
                const uint32_t next = sum + count[d + 1];
                count[d + 1] = sum;
                sum = next;
            }
        }
    }

    // In pass p, the bucket of a key: first its digit's count, then where it goes next.
    uint32_t &bucket(uint32_t key, int pass)
    {
        return m_starts[size_t(pass) * m_buckets + (key >> (pass * m_bits) & m_mask) + 1];
    }

private:
    int m_passes;
    int m_bits;
    uint32_t m_mask;
    size_t m_buckets;
    std::vector<uint32_t> m_starts;
};

// The passes of the counting sort: the first carries each key with its player, the last
// writes the players.
void sortByDigits(RawVector<uint32_t> keys, uint32_t least, Digits &digits,
                  const QList<int32_t> &view, int32_t *out)
{
    const size_t n = keys.size();
    const int passes = digits.passes();
    if (passes == 1) {
        for (size_t i = 0; i < n; ++i)
            out[digits.bucket(keys[i] - least, 0)++] = view[qsizetype(i)];
        return;
    }
    RawVector<Item> items(n);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t key = keys[i] - least;
        items[digits.bucket(key, 0)++] = makeItem(key, view[qsizetype(i)]);
    }
    keys = {};
    RawVector<Item> between(passes > 2 ? n : 0);
    for (int pass = 1; pass < passes; ++pass) {
        if (pass == passes - 1) {
            for (const Item item : items)
                out[digits.bucket(keyOf(item), pass)++] = int32_t(uint32_t(item));
        } else {
            for (const Item item : items)
                between[digits.bucket(keyOf(item), pass)++] = item;
            items.swap(between);
        }
    }
}

// Writes the view's players into sorted, ordered by their keys, equal keys in view order: a
// counting sort on each digit of the keys' spread, lowest first, unless the view is in order
// or in reverse already.
void radixSort(RawVector<uint32_t> keys, const QList<int32_t> &view, QList<int32_t> &sorted)
{
    sorted.resize(view.size());
    if (keys.empty())
        return;
    const KeySpread spread = spreadOf(keys);
    if (!spread.falls) {
        std::copy(view.begin(), view.end(), sorted.data());
        return;
    }
    if (!spread.rises) {
        copyRunsReversed(keys, view, sorted.data());
        return;
    }
    Digits digits(std::bit_width(spread.most - spread.least), keys.size());
    digits.count(keys, spread.least);
    sortByDigits(std::move(keys), spread.least, digits, view, sorted.data());
}

} // namespace

void sortView(PlayerTable &table, int column, bool ascending)
{
    Q_ASSERT(column >= 0 && column < int(ColumnKeys.size()));
    table.FoundIdx.clear();
    // Every key is read before the view changes: a text that is no whole number stops the
    // sort with the view as it was.
    RawVector<uint32_t> keys = viewKeys(table, column);
    // Reversed keys give the descending order with equal keys still in view order.
    if (!ascending) {
        for (uint32_t &key : keys)
            key = ~key;
    }
    radixSort(std::move(keys), table.ViewIdx, table.FoundIdx);
    table.ViewIdx = table.FoundIdx;
}
