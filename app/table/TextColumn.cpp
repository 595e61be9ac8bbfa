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

void TextPool::truncate(qsizetype count)
{
    if (count >= size())
        return;
    m_chars.resize(count == 0 ? 0 : m_ends[size_t(count - 1)]);
    m_ends.resize(size_t(count));
}

void TextPool::clear()
{
    // A new pool, so that the room goes too: a vector assigned {} keeps its capacity.
    *this = TextPool();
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

// The phases of TextColumn::addDistinctValues. Each value the column may lack is known by its
// list and place there, and in this order by its number r among all of them.
class DistinctValuesAdding final
{
public:
    DistinctValuesAdding(TextColumn &column, const std::vector<TextColumn::NewValues> &lists)
        : m_column(column)
        , m_lists(lists)
    {}

    std::vector<std::vector<int32_t>> run()
    {
        gatherUnknown();
        // Room first, for every value as if all were new, so that adding them cannot fail.
        m_column.m_texts.reserveMore(m_unknown.size(), m_chars);
        m_added.reserve(m_unknown.size());
        const size_t threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
        m_tasks = std::clamp<size_t>(m_unknown.size() / ValuesPerTask, 1, threads);
        runTogether(int(m_tasks), [this](int task) { splitIntoParts(size_t(task)); });
        // Nothing from here on allocates, so the passes below run whole.
        inTurn([this](int task) { lookUpInParts(size_t(task)); });
        numberNewValues();
        inTurn([this](int task) { writeNewValues(size_t(task)); });
        return std::move(m_indices);
    }

private:
    struct Unknown
    {
        uint32_t list;
        uint32_t at;
        size_t hash;
    };
    struct Part
    {
        // The values r that fall in the part, in order, and for each the index of its value, or
        // -2 - r' where r' is the first of a new value, which its slot holds meanwhile; for
        // each new value, the slot it took.
        std::vector<uint32_t> refs;
        std::vector<int32_t> found;
        std::vector<uint32_t> places;
    };
    static constexpr size_t ValuesPerTask = 4096;

    QStringView valueOf(size_t r) const
    {
        return (*m_lists[m_unknown[r].list].texts)[qsizetype(m_unknown[r].at)];
    }
    size_t hashOf(size_t r) const { return m_unknown[r].hash; }
    int32_t &indexOf(const Unknown &value) { return m_indices[value.list][value.at]; }

    // Each list's indices start as those known; the others are to be found or added.
    void gatherUnknown()
    {
        size_t listed = 0;
        for (const TextColumn::NewValues &list : m_lists)
            listed += list.hashes->size();
        m_unknown.reserve(listed);
        m_indices.resize(m_lists.size());
        for (size_t b = 0; b < m_lists.size(); ++b) {
            const TextColumn::NewValues &values = m_lists[b];
            std::vector<int32_t> &indices = m_indices[b];
            indices.assign(values.known->begin(),
                           values.known->begin() +
                               std::min(values.known->size(), values.hashes->size()));
            indices.resize(values.hashes->size(), -1);
            for (size_t k = 0; k < indices.size(); ++k) {
                if (indices[k] < 0) {
                    m_unknown.push_back({uint32_t(b), uint32_t(k), (*values.hashes)[k]});
                    m_chars += size_t((*values.texts)[qsizetype(k)].size());
                }
            }
        }
    }

    // Each task takes the parts p with p % tasks == task, and writes only their data.
    void splitIntoParts(size_t task)
    {
        for (size_t p = task; p < TextColumn::IndexParts; p += m_tasks)
            m_parts[p].refs.reserve(m_unknown.size() / TextColumn::IndexParts * 5 / 4);
        for (size_t r = 0; r < m_unknown.size(); ++r) {
            const size_t p = TextColumn::indexPart(hashOf(r));
            if (p % m_tasks == task)
                m_parts[p].refs.push_back(uint32_t(r));
        }
        for (size_t p = task; p < TextColumn::IndexParts; p += m_tasks) {
            m_column.growDistinctIndex(p, m_column.m_distinctCounts[p] + m_parts[p].refs.size());
            m_parts[p].found.resize(m_parts[p].refs.size());
            m_parts[p].places.reserve(m_parts[p].refs.size());
        }
    }

    template <typename Pass> void inTurn(const Pass &pass)
    {
        try {
            runTogether(int(m_tasks), pass);
        } catch (const std::bad_alloc &) {
            // Not even the room to hand the tasks out: none of them ran.
            for (size_t task = 0; task < m_tasks; ++task)
                pass(int(task));
        }
    }

    // Finds each value of the task's parts in the index, or takes a free slot for it.
    void lookUpInParts(size_t task)
    {
        constexpr size_t Ahead = 16;
        for (size_t p = task; p < TextColumn::IndexParts; p += m_tasks) {
            Part &part = m_parts[p];
            std::vector<TextColumn::DistinctSlot> &index = m_column.m_distinctIndex[p];
            const size_t mask = index.size() - 1;
            for (size_t i = 0; i < part.refs.size(); ++i) {
                if (i + Ahead < part.refs.size())
                    m_column.prefetchDistinct(hashOf(part.refs[i + Ahead]));
                const size_t r = part.refs[i];
                const size_t hash = hashOf(r);
                const QStringView value = valueOf(r);
                const uint32_t check = uint32_t(hash);
                for (size_t at = hash & mask;; at = (at + 1) & mask) {
                    TextColumn::DistinctSlot &slot = index[at];
                    if (slot.index == -1) {
                        slot = {check, -2 - int32_t(r)};
                        part.found[i] = slot.index;
                        part.places.push_back(uint32_t(at));
                        break;
                    }
                    if (slot.check == check &&
                        (slot.index >= 0 ? m_column.m_texts[slot.index]
                                         : valueOf(size_t(-2 - slot.index))) == value) {
                        part.found[i] = slot.index;
                        break;
                    }
                }
            }
            m_column.m_distinctCounts[p] += part.places.size();
        }
    }

    // The new values take their indices in the order of the lists: the values of each part
    // come in that order, and a later one of a new value takes the index given to the first.
    // The pool's room is taken for all of them, within what was reserved, and then cut to the
    // new ones.
    void numberNewValues()
    {
        std::array<size_t, TextColumn::IndexParts> next{};
        TextPool &texts = m_column.m_texts;
        const int32_t before = int32_t(texts.size());
        m_room = texts.appendRoom(qsizetype(m_unknown.size()), m_chars);
        uint32_t end = m_room.base;
        for (size_t r = 0; r < m_unknown.size(); ++r) {
            const size_t p = TextColumn::indexPart(hashOf(r));
            int32_t &index = m_parts[p].found[next[p]++];
            if (index == -2 - int32_t(r)) {
                index = before + int32_t(m_added.size());
                end += uint32_t(valueOf(r).size());
                m_room.ends[m_added.size()] = end;
                m_added.push_back(uint32_t(r));
            } else if (index < 0) {
                index = indexOf(m_unknown[size_t(-2 - index)]);
            }
            indexOf(m_unknown[r]) = index;
        }
        texts.truncate(before + qsizetype(m_added.size()));
    }

    // The slots of the new values get their indices, and the pool their characters, each task
    // copying a stretch of the new values of its own.
    void writeNewValues(size_t task)
    {
        for (size_t p = task; p < TextColumn::IndexParts; p += m_tasks) {
            std::vector<TextColumn::DistinctSlot> &index = m_column.m_distinctIndex[p];
            for (const uint32_t place : m_parts[p].places)
                index[place].index = indexOf(m_unknown[size_t(-2 - index[place].index)]);
        }
        const size_t first = m_added.size() * task / m_tasks;
        const size_t last = m_added.size() * (task + 1) / m_tasks;
        for (size_t k = first; k < last; ++k) {
            const QStringView text = valueOf(m_added[k]);
            const uint32_t from = k == 0 ? m_room.base : m_room.ends[k - 1];
            std::copy(text.utf16(), text.utf16() + text.size(),
                      m_room.chars + (from - m_room.base));
        }
    }

    TextColumn &m_column;
    const std::vector<TextColumn::NewValues> &m_lists;
    std::vector<Unknown> m_unknown;
    std::vector<std::vector<int32_t>> m_indices;
    size_t m_chars = 0;
    size_t m_tasks = 1;
    std::array<Part, TextColumn::IndexParts> m_parts;
    // The r of the first of each new value, in their order, and the room of their texts.
    std::vector<uint32_t> m_added;
    TextPool::Room m_room{};
};

std::vector<std::vector<int32_t>> TextColumn::addDistinctValues(const std::vector<NewValues> &lists)
{
    return DistinctValuesAdding(*this, lists).run();
}

void TextColumn::clear()
{
    // A new column, so that the room goes too: a vector assigned {} keeps its capacity.
    *this = TextColumn(m_kind);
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
