#include "TextColumn.h"

#include "Errors.h"

#include <limits>

static void checkCapacity(size_t chars)
{
    if (chars > std::numeric_limits<uint32_t>::max())
        throw Error(QStringLiteral("Список игроков слишком велик"));
}

// Fields are a few characters long: a plain loop beats a call to memmove for each.
void TextColumn::appendChars(QStringView text)
{
    const char16_t *from = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i)
        m_chars.push_back(from[i]);
}

// Both keep the column whole when memory runs out: the entries stay as they were, or the
// last one empty.
void TextColumn::append(QStringView text)
{
    const size_t begin = m_chars.size();
    checkCapacity(begin + text.size());
    try {
        appendChars(text);
        m_ends.push_back(uint32_t(m_chars.size()));
    } catch (...) {
        m_chars.resize(begin);
        throw;
    }
}

void TextColumn::setLast(QStringView text)
{
    Q_ASSERT(!m_ends.empty());
    const uint32_t begin = m_ends.size() == 1 ? 0 : m_ends[m_ends.size() - 2];
    checkCapacity(begin + text.size());
    m_chars.resize(begin);
    m_ends.back() = begin;
    try {
        appendChars(text);
    } catch (...) {
        m_chars.resize(begin);
        throw;
    }
    m_ends.back() = uint32_t(m_chars.size());
}

void TextColumn::truncate(qsizetype count)
{
    if (count >= size())
        return;
    m_chars.resize(count == 0 ? 0 : m_ends[count - 1]);
    m_ends.resize(size_t(count));
}

void TextColumn::clear()
{
    m_chars = {};
    m_ends = {};
}

void TextColumn::reserveLike(qsizetype entries)
{
    if (m_ends.empty() || entries <= size())
        return;
    const double average = double(m_chars.size()) / m_ends.size();
    m_chars.reserve(size_t(average * entries * 1.05));
    m_ends.reserve(size_t(entries));
}

void TextColumn::releaseSpare()
{
    m_chars.shrink_to_fit();
    m_ends.shrink_to_fit();
}
