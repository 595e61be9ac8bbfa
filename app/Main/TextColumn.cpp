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

void TextColumn::append(QStringView text)
{
    checkCapacity(m_chars.size() + text.size());
    appendChars(text);
    m_ends.push_back(uint32_t(m_chars.size()));
}

void TextColumn::setLast(QStringView text)
{
    Q_ASSERT(!m_ends.empty());
    const uint32_t begin = m_ends.size() == 1 ? 0 : m_ends[m_ends.size() - 2];
    checkCapacity(begin + text.size());
    m_chars.resize(begin);
    appendChars(text);
    m_ends.back() = uint32_t(m_chars.size());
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
