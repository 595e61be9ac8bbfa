// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "table/TextColumn.h"

#include <QStringView>

#include <atomic>
#include <cstdint>
#include <vector>

// Texts in the order first met, each once. A list keeps its texts among the distinct values
// of a column of the player table, which holds the same texts: a million distinct clubs then
// cost a few bytes each in the list, not a copy of each.
class DistinctList final
{
public:
    explicit DistinctList(const TextColumn &values);
    DistinctList(const DistinctList &) = delete;
    // Takes the other's values; the list keeps its column, which is assigned beside.
    DistinctList &operator=(DistinctList &&other);

    // Adds the distinct value of this index in the list's column unless it is already held;
    // true when it was added. When memory runs out, the list stays as it was.
    bool addIndex(int32_t index);
    // Keeps the first count values.
    void truncate(qsizetype count);

    qsizetype size() const { return qsizetype(m_order.size()); }
    bool isEmpty() const { return m_order.empty(); }
    QStringView at(qsizetype k) const { return m_values->distinctValue(m_order[size_t(k)]); }
    void clear();

    // The positions of the values in Russian alphabetical order, whatever the system's locale;
    // given up as soon as stop is set: then empty.
    std::vector<int32_t> sortedOrder(const std::atomic<bool> &stop) const;

private:
    const TextColumn *m_values;
    // The index of each value among the column's distinct values, and whether each of those is
    // in the list.
    std::vector<int32_t> m_order;
    std::vector<uint8_t> m_listed;
};
