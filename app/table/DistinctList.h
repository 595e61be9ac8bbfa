// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "table/TextColumn.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// Texts in the order first met, each once; lookups are by hash, so a load stays linear
// however many distinct values it meets. A list may keep its texts among the distinct values
// of a column of the player table, which holds the same texts: a million distinct clubs then
// cost a few bytes each in the list, not a copy of each.
class DistinctList final
{
public:
    // Keeps its texts itself.
    DistinctList();
    // Keeps its texts among the distinct values of this column, adding them there when new.
    explicit DistinctList(TextColumn &values);
    DistinctList(const DistinctList &) = delete;
    // Takes the other's values; a list that shares a column keeps it, which is assigned beside.
    DistinctList &operator=(DistinctList &&other);

    // Adds the value unless it is already held; true when it was added. When memory runs out,
    // the list stays as it was.
    bool add(QStringView value);
    // The same for the distinct value of this index in the list's column.
    bool addIndex(int32_t index);
    // Takes back the value added last.
    void removeLast();
    // Keeps the first count values.
    void truncate(qsizetype count);
    bool contains(QStringView value) const;

    qsizetype size() const { return qsizetype(m_order.size()); }
    bool isEmpty() const { return m_order.empty(); }
    QStringView at(qsizetype k) const { return m_values->distinctValue(m_order[size_t(k)]); }
    QStringList values() const;
    void clear();

    // The positions of the values in Russian alphabetical order, whatever the system's locale.
    std::vector<int32_t> sortedOrder() const;
    // The same, given up as soon as stop is set: then empty.
    std::vector<int32_t> sortedOrder(const std::atomic<bool> &stop) const;
    QStringList sortedValues() const;

private:
    std::unique_ptr<TextColumn> m_own;
    TextColumn *m_values;
    // The index of each value among the column's distinct values, and whether each of those is
    // in the list.
    std::vector<int32_t> m_order;
    std::vector<uint8_t> m_listed;
};
