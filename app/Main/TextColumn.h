#pragma once

#include <QStringView>

#include <cstdint>
#include <vector>

// A column of texts kept in one character buffer, so a million short texts cost
// their characters and four bytes each instead of a heap block each.
class TextColumn
{
public:
    qsizetype size() const { return qsizetype(m_ends.size()); }
    bool isEmpty() const { return m_ends.empty(); }

    QStringView operator[](qsizetype i) const
    {
        const uint32_t begin = i == 0 ? 0 : m_ends[i - 1];
        return QStringView(m_chars.data() + begin, m_ends[i] - begin);
    }

    // Adds a new last entry holding the text.
    void append(QStringView text = {});
    // Replaces the text of the last entry, the only one that can grow in place.
    void setLast(QStringView text);
    void clear();
    // Keeps the first count entries.
    void truncate(qsizetype count);
    // Makes room for this many entries as long as the present ones on average.
    void reserveLike(qsizetype entries);
    // Gives back the room made beyond the present entries.
    void releaseSpare();

private:
    void appendChars(QStringView text);

    std::vector<char16_t> m_chars;
    std::vector<uint32_t> m_ends;
};
