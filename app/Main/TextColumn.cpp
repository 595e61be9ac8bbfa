#include "TextColumn.h"

#include "Errors.h"

#include <algorithm>
#include <limits>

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
// table of up to 2^32 slots: growing moves the slots without reading or hashing a text again.
void TextColumn::growDistinctIndex()
{
    std::vector<DistinctSlot> table(std::max<size_t>(64, m_distinctIndex.size() * 2),
                                    DistinctSlot{0, -1});
    const size_t mask = table.size() - 1;
    for (const DistinctSlot &slot : m_distinctIndex) {
        if (slot.index < 0)
            continue;
        size_t at = slot.check & mask;
        while (table[at].index >= 0)
            at = (at + 1) & mask;
        table[at] = slot;
    }
    m_distinctIndex.swap(table);
}

int32_t TextColumn::distinctIndexOf(QStringView value)
{
    return distinctIndexOf(value, qHash(value));
}

size_t TextColumn::distinctSlotOf(QStringView value, size_t hash) const
{
    const size_t mask = m_distinctIndex.size() - 1;
    const uint32_t check = uint32_t(hash);
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const DistinctSlot &slot = m_distinctIndex[at];
        if (slot.index < 0 || (slot.check == check && m_texts[slot.index] == value))
            return at;
    }
}

int32_t TextColumn::findDistinct(QStringView value, size_t hash) const
{
    if (m_distinctIndex.empty())
        return -1;
    return m_distinctIndex[distinctSlotOf(value, hash)].index;
}

int32_t TextColumn::distinctIndexOf(QStringView value, size_t hash)
{
    if (size_t(m_texts.size()) * 2 >= m_distinctIndex.size())
        growDistinctIndex();
    const size_t at = distinctSlotOf(value, hash);
    if (m_distinctIndex[at].index >= 0)
        return m_distinctIndex[at].index;
    const uint32_t check = uint32_t(hash);
    const int32_t index = int32_t(m_texts.size());
    // A value within the pool itself is copied first: adding may move the pool's characters.
    if (m_texts.holds(value))
        m_texts.append(value.toString());
    else
        m_texts.append(value);
    m_distinctIndex[at] = {check, index};
    return index;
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
