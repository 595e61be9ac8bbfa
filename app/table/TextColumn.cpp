// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/TextColumn.h"

#include "platform/Errors.h"
#include "table/ParallelPass.h"

#include <algorithm>
#include <limits>
#include <new>
#include <thread>

namespace {

// Every number below KeptNumbers in its usual text, five characters apart.
char16_t numberTable[size_t(TextColumn::KeptNumbers) * 5];

bool fillNumberTable()
{
    for (int32_t n = 0; n < TextColumn::KeptNumbers; ++n) {
        char16_t *to = numberTable + size_t(n) * 5;
        const QStringView text = TextColumn::numberText(n);
        int32_t rest = n;
        for (qsizetype i = text.size() - 1; i >= 0; --i, rest /= 10)
            to[i] = char16_t(u'0' + rest % 10);
    }
    return true;
}

const bool numberTableFilled = fillNumberTable();

} // namespace

void TextPool::checkCapacity(size_t chars)
{
    if (chars > std::numeric_limits<uint32_t>::max())
        throw Error(QStringLiteral("Список игроков слишком велик"));
}

const char16_t *const TextColumn::s_numberTexts = numberTable;

void TextPool::append(QStringView text)
{
    const size_t begin = m_chars.size();
    checkCapacity(begin + size_t(text.size()));
    m_chars.insert(m_chars.end(), text.utf16(), text.utf16() + text.size());
    try {
        m_ends.push_back(uint32_t(m_chars.size()));
    } catch (...) {
        m_chars.resize(begin);
        throw;
    }
}

void TextPool::replaceLast(QStringView text)
{
    Q_ASSERT(!m_ends.empty());
    const size_t begin = m_ends.size() == 1 ? 0 : m_ends[m_ends.size() - 2];
    checkCapacity(begin + size_t(text.size()));
    // Room first: once it is there, nothing below can fail.
    if (m_chars.capacity() < begin + size_t(text.size()))
        m_chars.reserve(std::max(begin + size_t(text.size()), 2 * m_chars.capacity()));
    m_chars.resize(begin);
    m_chars.insert(m_chars.end(), text.utf16(), text.utf16() + text.size());
    m_ends.back() = uint32_t(m_chars.size());
}

void TextPool::truncate(qsizetype count)
{
    if (count >= size())
        return;
    m_chars.resize(count == 0 ? 0 : m_ends[size_t(count - 1)]);
    m_ends.resize(size_t(count));
}

void TextPool::clear()
{
    m_chars = {};
    m_ends = {};
}

void TextPool::reserve(size_t texts, size_t chars)
{
    m_ends.reserve(texts);
    m_chars.reserve(chars);
}

template <typename Vector> static void reserveMore(Vector &vector, size_t more)
{
    const size_t needed = vector.size() + more;
    if (vector.capacity() < needed)
        vector.reserve(std::max(needed, vector.capacity() + vector.capacity() / 2));
}

void TextPool::reserveMore(size_t texts, size_t chars)
{
    checkCapacity(m_chars.size() + chars);
    ::reserveMore(m_ends, texts);
    ::reserveMore(m_chars, chars);
}

void TextPool::releaseSpare()
{
    m_chars.shrink_to_fit();
    m_ends.shrink_to_fit();
}

bool TextPool::hasMuchSpare() const
{
    return m_chars.capacity() > m_chars.size() + m_chars.size() / 8 + 4096 ||
           m_ends.capacity() > m_ends.size() + m_ends.size() / 8 + 1024;
}

TextPool::Room TextPool::appendRoom(qsizetype count, size_t chars)
{
    const size_t base = m_chars.size();
    checkCapacity(base + chars);
    m_chars.resize(base + chars);
    try {
        m_ends.resize(m_ends.size() + size_t(count));
    } catch (...) {
        m_chars.resize(base);
        throw;
    }
    return {m_chars.data() + base, m_ends.data() + m_ends.size() - size_t(count), uint32_t(base)};
}

int32_t TextColumn::slotFor(QStringView text)
{
    if (m_kind == Kind::Distinct)
        return distinctIndexOf(text);
    const int32_t kept = keptNumber(text.utf16(), text.size());
    if (kept >= 0)
        return kept;
    if (text.isEmpty())
        return EmptySlot;
    m_texts.append(text);
    return -int32_t(m_texts.size());
}

// The slots keep the lower half of their texts' hashes, which is where a text's slot is in a
// table of up to 2^28 slots: growing moves the slots without reading or hashing a text again.
void TextColumn::growDistinctIndex(size_t part, size_t values)
{
    std::vector<DistinctSlot> &index = m_distinctIndex[part];
    size_t size = std::max<size_t>(64, index.size());
    while (size <= 2 * values)
        size *= 2;
    if (size == index.size())
        return;
    std::vector<DistinctSlot> table(size, DistinctSlot{0, -1});
    const size_t mask = table.size() - 1;
    for (const DistinctSlot &slot : index) {
        if (slot.index < 0)
            continue;
        size_t at = slot.check & mask;
        while (table[at].index >= 0)
            at = (at + 1) & mask;
        table[at] = slot;
    }
    index.swap(table);
}

int32_t TextColumn::distinctIndexOf(QStringView value)
{
    return distinctIndexOf(value, qHash(value));
}

size_t TextColumn::distinctSlotOf(QStringView value, size_t hash) const
{
    const std::vector<DistinctSlot> &index = m_distinctIndex[indexPart(hash)];
    const size_t mask = index.size() - 1;
    const uint32_t check = uint32_t(hash);
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const DistinctSlot &slot = index[at];
        if (slot.index < 0 || (slot.check == check && m_texts[slot.index] == value))
            return at;
    }
}

int32_t TextColumn::findDistinct(QStringView value, size_t hash) const
{
    const std::vector<DistinctSlot> &index = m_distinctIndex[indexPart(hash)];
    if (index.empty())
        return -1;
    return index[distinctSlotOf(value, hash)].index;
}

int32_t TextColumn::distinctIndexOf(QStringView value, size_t hash)
{
    const size_t part = indexPart(hash);
    growDistinctIndex(part, m_distinctCounts[part] + 1);
    const size_t at = distinctSlotOf(value, hash);
    std::vector<DistinctSlot> &index = m_distinctIndex[part];
    if (index[at].index >= 0)
        return index[at].index;
    const uint32_t check = uint32_t(hash);
    const int32_t added = int32_t(m_texts.size());
    // A value within the pool itself is copied first: adding may move the pool's characters.
    if (m_texts.holds(value))
        m_texts.append(value.toString());
    else
        m_texts.append(value);
    index[at] = {check, added};
    ++m_distinctCounts[part];
    return added;
}

std::vector<std::vector<int32_t>> TextColumn::addDistinctValues(const std::vector<NewValues> &lists)
{
    // Each value the column may lack is known by its list and place there, and in this order
    // by its number r among all of them.
    struct Unknown
    {
        uint32_t list;
        uint32_t at;
        size_t hash;
    };
    std::vector<Unknown> unknown;
    size_t listed = 0;
    for (const NewValues &list : lists)
        listed += list.hashes->size();
    unknown.reserve(listed);
    std::vector<std::vector<int32_t>> indices(lists.size());
    size_t chars = 0;
    for (size_t b = 0; b < lists.size(); ++b) {
        const NewValues &values = lists[b];
        indices[b].assign(values.known->begin(),
                          values.known->begin() +
                              std::min(values.known->size(), values.hashes->size()));
        indices[b].resize(values.hashes->size(), -1);
        for (size_t k = 0; k < indices[b].size(); ++k) {
            if (indices[b][k] < 0) {
                unknown.push_back({uint32_t(b), uint32_t(k), (*values.hashes)[k]});
                chars += size_t((*values.texts)[qsizetype(k)].size());
            }
        }
    }
    const auto valueOf = [&](size_t r) {
        return (*lists[unknown[r].list].texts)[qsizetype(unknown[r].at)];
    };
    const auto hashOf = [&](size_t r) { return unknown[r].hash; };
    // Room first, for every value as if all were new, so that adding them cannot fail.
    m_texts.reserveMore(unknown.size(), chars);
    // The r of the first of each new value, in their order.
    std::vector<uint32_t> added;
    added.reserve(unknown.size());
    struct Part
    {
        // The values r that fall in the part, in order, and for each the index of its value, or
        // -2 - r' where r' is the first of a new value, which its slot holds meanwhile; for
        // each new value, the slot it took.
        std::vector<uint32_t> refs;
        std::vector<int32_t> found;
        std::vector<uint32_t> places;
    };
    std::array<Part, IndexParts> parts;

    // Each task takes the parts p with p % tasks == task, and writes only their data.
    constexpr size_t ValuesPerTask = 4096;
    const size_t threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    const size_t tasks = std::clamp<size_t>(unknown.size() / ValuesPerTask, 1, threads);
    runTogether(int(tasks), [&](int task) {
        for (size_t p = size_t(task); p < IndexParts; p += tasks)
            parts[p].refs.reserve(unknown.size() / IndexParts * 5 / 4);
        for (size_t r = 0; r < unknown.size(); ++r) {
            const size_t p = indexPart(hashOf(r));
            if (p % tasks == size_t(task))
                parts[p].refs.push_back(uint32_t(r));
        }
        for (size_t p = size_t(task); p < IndexParts; p += tasks) {
            growDistinctIndex(p, m_distinctCounts[p] + parts[p].refs.size());
            parts[p].found.resize(parts[p].refs.size());
            parts[p].places.reserve(parts[p].refs.size());
        }
    });

    // Nothing from here on allocates, so the passes below run whole.
    const auto inTurn = [&](const auto &pass) {
        try {
            runTogether(int(tasks), pass);
        } catch (const std::bad_alloc &) {
            // Not even the room to hand the tasks out: none of them ran.
            for (size_t task = 0; task < tasks; ++task)
                pass(int(task));
        }
    };
    inTurn([&](int task) {
        constexpr size_t Ahead = 16;
        for (size_t p = size_t(task); p < IndexParts; p += tasks) {
            Part &part = parts[p];
            std::vector<DistinctSlot> &index = m_distinctIndex[p];
            const size_t mask = index.size() - 1;
            for (size_t i = 0; i < part.refs.size(); ++i) {
                if (i + Ahead < part.refs.size())
                    prefetchDistinct(hashOf(part.refs[i + Ahead]));
                const size_t r = part.refs[i];
                const size_t hash = hashOf(r);
                const QStringView value = valueOf(r);
                const uint32_t check = uint32_t(hash);
                for (size_t at = hash & mask;; at = (at + 1) & mask) {
                    DistinctSlot &slot = index[at];
                    if (slot.index == -1) {
                        slot = {check, -2 - int32_t(r)};
                        part.found[i] = slot.index;
                        part.places.push_back(uint32_t(at));
                        break;
                    }
                    if (slot.check == check &&
                        (slot.index >= 0 ? m_texts[slot.index]
                                         : valueOf(size_t(-2 - slot.index))) == value) {
                        part.found[i] = slot.index;
                        break;
                    }
                }
            }
            m_distinctCounts[p] += part.places.size();
        }
    });

    // The new values take their indices in the order of the lists: the values of each part
    // come in that order, and a later one of a new value takes the index given to the first.
    // The pool's room is taken for all of them, within what was reserved, and then cut to the
    // new ones.
    std::array<size_t, IndexParts> next{};
    const int32_t before = int32_t(m_texts.size());
    const TextPool::Room room = m_texts.appendRoom(qsizetype(unknown.size()), chars);
    uint32_t end = room.base;
    for (size_t r = 0; r < unknown.size(); ++r) {
        const size_t p = indexPart(hashOf(r));
        int32_t &index = parts[p].found[next[p]++];
        if (index == -2 - int32_t(r)) {
            index = before + int32_t(added.size());
            end += uint32_t(valueOf(r).size());
            room.ends[added.size()] = end;
            added.push_back(uint32_t(r));
        } else if (index < 0) {
            const Unknown &first = unknown[size_t(-2 - index)];
            index = indices[first.list][first.at];
        }
        indices[unknown[r].list][unknown[r].at] = index;
    }
    m_texts.truncate(before + qsizetype(added.size()));

    // The slots of the new values get their indices, and the pool their characters, each task
    // copying a stretch of the new values of its own.
    inTurn([&](int task) {
        for (size_t p = size_t(task); p < IndexParts; p += tasks) {
            std::vector<DistinctSlot> &index = m_distinctIndex[p];
            for (const uint32_t place : parts[p].places) {
                const Unknown &first = unknown[size_t(-2 - index[place].index)];
                index[place].index = indices[first.list][first.at];
            }
        }
        const size_t first = added.size() * size_t(task) / tasks;
        const size_t last = added.size() * size_t(task + 1) / tasks;
        for (size_t k = first; k < last; ++k) {
            const QStringView text = valueOf(added[k]);
            const uint32_t from = k == 0 ? room.base : room.ends[k - 1];
            std::copy(text.utf16(), text.utf16() + text.size(), room.chars + (from - room.base));
        }
    });
    return indices;
}

void TextColumn::append(QStringView text)
{
    if (m_kind == Kind::Plain) {
        m_texts.append(text);
        return;
    }
    const int32_t slot = slotFor(text);
    try {
        m_slots.push_back(slot);
    } catch (...) {
        if (isLastPooled(slot))
            m_texts.truncate(m_texts.size() - 1);
        throw;
    }
}

// Each way keeps the entry as it was when memory runs out.
void TextColumn::setLast(QStringView text)
{
    Q_ASSERT(!isEmpty());
    if (m_kind == Kind::Plain) {
        m_texts.replaceLast(text);
        return;
    }
    int32_t &slot = m_slots.back();
    if (m_kind == Kind::Distinct) {
        slot = distinctIndexOf(text);
        return;
    }
    const int32_t kept = keptNumber(text.utf16(), text.size());
    if (kept >= 0 || text.isEmpty()) {
        if (isLastPooled(slot))
            m_texts.truncate(m_texts.size() - 1);
        slot = kept >= 0 ? kept : EmptySlot;
    } else if (isLastPooled(slot)) {
        m_texts.replaceLast(text);
    } else {
        m_texts.append(text);
        slot = -int32_t(m_texts.size());
    }
}

void TextColumn::clear()
{
    m_texts.clear();
    m_slots = {};
    m_distinctIndex = {};
    m_distinctCounts = {};
    m_ranks = {};
}

void TextColumn::truncate(qsizetype count)
{
    if (count >= size())
        return;
    if (m_kind == Kind::Plain) {
        m_texts.truncate(count);
        return;
    }
    if (m_kind == Kind::Number) {
        // The texts of the entries taken back come last in the pool.
        int32_t firstDropped = int32_t(m_texts.size());
        for (size_t i = size_t(count); i < m_slots.size(); ++i) {
            if (m_slots[i] < 0 && m_slots[i] != EmptySlot)
                firstDropped = std::min(firstDropped, -1 - m_slots[i]);
        }
        m_texts.truncate(firstDropped);
    }
    m_slots.resize(size_t(count));
}

void TextColumn::reserveLike(qsizetype entries)
{
    if (isEmpty() || entries <= size())
        return;
    if (m_kind == Kind::Plain) {
        const double average = double(m_texts.charCount()) / double(size());
        m_texts.reserve(size_t(entries), size_t(average * double(entries) * 1.02) + 64);
        return;
    }
    m_slots.reserve(size_t(entries));
    if (m_kind == Kind::Distinct) {
        const double scale = double(entries) / double(size()) * 1.02;
        m_texts.reserve(size_t(double(m_texts.size()) * scale) + 64,
                        size_t(double(m_texts.charCount()) * scale) + 64);
    }
}

void TextColumn::reserveMore(qsizetype entries, size_t chars)
{
    if (m_kind == Kind::Plain)
        m_texts.reserveMore(size_t(entries), chars);
    else
        ::reserveMore(m_slots, size_t(entries));
}

void TextColumn::releaseSpare()
{
    m_texts.releaseSpare();
    m_slots.shrink_to_fit();
}

bool TextColumn::hasMuchSpare() const
{
    return m_texts.hasMuchSpare() ||
           m_slots.capacity() > m_slots.size() + m_slots.size() / 8 + 1024;
}

TextPool::Room TextColumn::appendTexts(qsizetype count, size_t chars)
{
    Q_ASSERT(m_kind == Kind::Plain);
    return m_texts.appendRoom(count, chars);
}

int32_t *TextColumn::appendSlots(qsizetype count)
{
    Q_ASSERT(m_kind != Kind::Plain);
    m_slots.resize(m_slots.size() + size_t(count));
    return m_slots.data() + m_slots.size() - size_t(count);
}
