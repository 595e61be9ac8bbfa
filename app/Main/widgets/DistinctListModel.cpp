// SPDX-License-Identifier: GPL-3.0-or-later
#include "DistinctListModel.h"

#include "DistinctList.h"

// Puts a blank row 0 before a list that the model only points at: row n shows the value whose
// index is at n - 1 in the sorted order.
void DistinctListModel::showValues(const DistinctList &values)
{
    // Sorted before the reset begins, so that a throw here leaves the model as it was.
    std::vector<int32_t> order = values.sortedOrder();
    beginResetModel();
    m_values = &values;
    m_order = std::move(order);
    endResetModel();
}

void DistinctListModel::showEmptyItem()
{
    beginResetModel();
    m_values = nullptr;
    m_order = {};
    endResetModel();
}

int DistinctListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_order.size()) + 1;
}

QVariant DistinctListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    if (index.row() == 0)
        return QString();
    return m_values->at(m_order[size_t(index.row() - 1)]).toString();
}
