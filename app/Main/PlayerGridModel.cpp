// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/PlayerGridModel.h"

#include "Main/PlayerTable.h"

QString PlayerGridModel::columnHeader(int column)
{
    static constexpr std::array<const char16_t *, ColumnCount> Headers = {
        u"№",   u"П",   u"Имя", u"",   u"Страна", u"Клуб", u"Воз",
        u"Тал", u"Сил", u"Зд",  u"СВ", u"Цена",   u"ЗП",   u"Тур"};
    return QString::fromUtf16(Headers[size_t(column)]);
}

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
    switch (column) {
    case 0:
        return QString::number(qint64(k) + 1);
    case 1:
        return m_table.PosArr[k].toString();
    case 2:
        return m_table.NameArr[k].toString();
    case 4:
        return m_table.CountryArr[k].toString();
    case 5:
        return m_table.ClubArr[k].toString();
    case 6:
        return m_table.AgeArr[k].toString();
    case 7:
        return m_table.TalentArr[k].toString();
    case 8:
        return m_table.PowerArr[k].toString();
    case 9:
        return m_table.HealthArr[k].toString();
    case 10:
        return m_table.SVArr[k].toString();
    case 11:
        return m_table.PriceArr[k].toString();
    case 12:
        return m_table.ZPArr[k].toString();
    case 13:
        return m_table.TurArr[k].toString();
    default:
        return {};
    }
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
    if (role == Qt::AccessibleTextRole && index.column() == FlagColumn)
        return cellText(CountryColumn, index.row() + 1);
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
