#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>

// A column of texts kept in one character buffer, so a million short texts cost
// their characters and four bytes each instead of a heap block each.
class TextColumn
{
public:
    qsizetype size() const { return m_ends.size(); }
    bool isEmpty() const { return m_ends.isEmpty(); }

    QStringView operator[](qsizetype i) const
    {
        const uint32_t begin = i == 0 ? 0 : m_ends[i - 1];
        return QStringView(m_chars).sliced(begin, m_ends[i] - begin);
    }

    // Adds a new last entry holding the text.
    void append(QStringView text = {});
    // Replaces the text of the last entry, the only one that can grow in place.
    void setLast(QStringView text);
    void clear();
    void squeeze();

private:
    QString m_chars;
    QList<uint32_t> m_ends;
};
