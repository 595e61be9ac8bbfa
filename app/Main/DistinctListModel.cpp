// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/DistinctListModel.h"

#include "table/DistinctList.h"

#include <system_error>

DistinctListModel::~DistinctListModel()
{
    stopOrdering();
}

void DistinctListModel::showValues(const DistinctList &values)
{
    stopOrdering();
    beginResetModel();
    m_values = &values;
    m_order = {};
    const auto order = [this, &values] { return values.sortedOrder(m_stopOrdering); };
    try {
        m_ordering = std::async(std::launch::async, order);
    } catch (const std::system_error &) {
        // No thread to be had: the order is made when a box first needs it.
        m_ordering = std::async(std::launch::deferred, order);
    }
    endResetModel();
}

void DistinctListModel::showEmptyItem()
{
    stopOrdering();
    beginResetModel();
    m_values = nullptr;
    m_order = {};
    endResetModel();
}

void DistinctListModel::finishOrdering() const
{
    if (!m_ordering.valid())
        return;
    try {
        m_order = m_ordering.get();
    } catch (const std::exception &) {
        // Without the memory to order them the values keep the order they were met in.
        m_order = {};
    }
}

void DistinctListModel::stopOrdering()
{
    m_stopOrdering = true;
    finishOrdering();
    m_stopOrdering = false;
}

int DistinctListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_values ? int(m_values->size()) + 1 : 1;
}

QVariant DistinctListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    if (index.row() == 0 || !m_values)
        return QString();
    finishOrdering();
    const auto k = size_t(index.row() - 1);
    return m_values->at(m_order.empty() ? qsizetype(k) : m_order[k]).toString();
}
