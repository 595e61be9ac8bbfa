// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>

class PlayerTable;

// The grid's cells: a header row and one row per entry of a copy of the view, read from the
// player table on demand, so a refill costs a copy of the index list and nothing per row.
// An empty view still shows one empty row.
class PlayerGridModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int ColumnCount = 14;
    static constexpr int FlagColumn = 3;
    static constexpr int CountryColumn = 4;

    explicit PlayerGridModel(const PlayerTable &table, QObject *parent = nullptr);

    void setView(const QList<int32_t> &view);
    const QList<int32_t> &view() const { return m_view; }

    // The header of a grid column as the window writes it, without a sort marker.
    static QString columnHeader(int column);

    QString headerText(int column) const { return m_headers[column]; }
    void setHeaderText(int column, const QString &text);

    // The text of grid cell (column, row), row 0 being the header row.
    QString cellText(int column, int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    const PlayerTable &m_table;
    QList<int32_t> m_view;
    std::array<QString, ColumnCount> m_headers;
};
