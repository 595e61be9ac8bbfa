#include "TextColumn.h"

#include "Errors.h"

#include <limits>

static void checkCapacity(qsizetype chars)
{
    if (chars > std::numeric_limits<uint32_t>::max())
        throw Error(QStringLiteral("Список игроков слишком велик"));
}

void TextColumn::append(QStringView text)
{
    checkCapacity(m_chars.size() + text.size());
    m_chars.append(text);
    m_ends.append(uint32_t(m_chars.size()));
}

void TextColumn::setLast(QStringView text)
{
    Q_ASSERT(!m_ends.isEmpty());
    const uint32_t begin = m_ends.size() == 1 ? 0 : m_ends[m_ends.size() - 2];
    checkCapacity(begin + text.size());
    m_chars.truncate(begin);
    m_chars.append(text);
    m_ends.last() = uint32_t(m_chars.size());
}

void TextColumn::clear()
{
    m_chars.clear();
    m_ends.clear();
}

void TextColumn::squeeze()
{
    m_chars.squeeze();
    m_ends.squeeze();
}
