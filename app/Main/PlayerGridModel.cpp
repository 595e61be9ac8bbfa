// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/PlayerGridModel.h"

#include "Main/PlayerTable.h"

PlayerGridModel::PlayerGridModel(const PlayerTable &table, QObject *parent)
    : QAbstractTableModel(parent)
    , m_table(table)
{}

void PlayerGridModel::setView(const QList<int32_t> &view)
{
    beginResetModel();
    m_view = view;
    endResetModel();
}

void PlayerGridModel::setHeaderText(int column, const QString &text)
{
    if (m_headers[column] == text)
        return;
    m_headers[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QString PlayerGridModel::cellText(int column, int row) const
{
    if (column < 0 || column >= ColumnCount || row < 0)
        return {};
    if (row == 0)
        return m_headers[column];
    if (row > m_view.size())
        return {};
    const int32_t k = m_view[row - 1];
    // The table is refilled before the grid is; until then old rows read as empty.
    if (k < 0 || k >= m_table.size())
        return {};
    const GridColumnInfo &shown = gridColumn(column);
    if (shown.painting == Painting::Flag)
        return {};
    if (!shown.texts)
        return QString::number(qint64(k) + 1);
    return (m_table.*shown.texts)[k].toString();
}

int PlayerGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(qMax<qsizetype>(1, m_view.size()));
}

int PlayerGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PlayerGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // The flag column shows its country as a picture, which a screen reader reads as the name.
    if (role == Qt::AccessibleTextRole && gridColumn(index.column()).painting == Painting::Flag)
        return cellText(int(GridColumn::Country), index.row() + 1);
    if (role != Qt::DisplayRole)
        return {};
    return cellText(index.column(), index.row() + 1);
}

QVariant PlayerGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= ColumnCount)
        return {};
    return m_headers[section];
}

Qt::ItemFlags PlayerGridModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
