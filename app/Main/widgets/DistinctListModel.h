// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>

#include <cstdint>
#include <vector>

class DistinctList;

// The items of a country or club box: an empty first item, then the values of a distinct list
// in Russian alphabetical order. The box reads them from the list on demand, so a million clubs
// cost an index each rather than an item each.
class DistinctListModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    // The empty item and the list's values; the list must stay as it is until the next call.
    void showValues(const DistinctList &values);
    // The empty item alone, for while the list changes.
    void showEmptyItem();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    const DistinctList *m_values = nullptr;
    std::vector<int32_t> m_order;
};
