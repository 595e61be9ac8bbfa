// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>

#include <atomic>
#include <cstdint>
#include <future>
#include <vector>

class DistinctList;

// The items of a country or club box: an empty first item, then the values of a distinct list
// in Russian alphabetical order. The box reads them from the list on demand, so a million clubs
// cost an index each rather than an item each. The values are put in order on a thread of
// their own while the window goes on; a box opened before that waits for the rest.
class DistinctListModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;
    ~DistinctListModel() override;

    // The empty item and the list's values; the list must stay as it is while they show, until
    // the next call of showValues or showEmptyItem.
    void showValues(const DistinctList &values);
    // The empty item alone, for while the list changes; an ordering under way is given up.
    void showEmptyItem();
    // Waits until the values are in order; the ordering then no longer reads the list.
    void finishOrdering() const;
    // Gives up the ordering, if one is under way, and waits until it has stopped.
    void stopOrdering();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    const DistinctList *m_values = nullptr;
    std::atomic<bool> m_stopOrdering = false;
    mutable std::future<std::vector<int32_t>> m_ordering;
    // The values' positions in order; empty while there is no order, the values then show as
    // they were first met.
    mutable std::vector<int32_t> m_order;
};
