// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTableView>

#include <functional>

class PlayerGridModel;

// The player grid: a header row (row 0) and the player rows below it, addressed by
// column and row as a text grid is, with row 0 the header.
class PlayerGrid final : public QTableView
{
    Q_OBJECT

public:
    // A cell's own height; the grid line below it belongs to its section as well.
    static constexpr int RowHeight = 20;
    static constexpr int GridLineWidth = 1;
    static constexpr int SectionHeight = RowHeight + GridLineWidth;

    explicit PlayerGrid(QWidget *parent = nullptr);

    void setGridModel(PlayerGridModel *model);
    PlayerGridModel *gridModel() const { return m_model; }

    QString cellText(int column, int row) const;
    int colCount() const;
    // Rows including the header row.
    int rowCountWithHeader() const;

    // The current cell; its row is always a player row (1 or more).
    int col() const;
    int row() const;
    void setCurrentCell(int column, int row);

    // The cell under a point in the grid's coordinates; -1, -1 where the point lies on no cell.
    void cellAt(QPoint point, int *column, int *row) const;

    // Rewrites the rows after the model's view changed, keeping the current cell in range.
    void refill(const QList<int32_t> &view);
    // Scrolls to the top, the current cell on the first player row, in its column.
    void showFirstRow();

    // Paints cell (column, row), the header row included, into its rectangle without the
    // grid lines. Every visible cell is painted through it.
    std::function<void(QPainter &painter, int column, int row, const QRect &rect)> drawCell;

signals:
    // A press of any button on the grid or its header, at a point in the grid's coordinates,
    // after the grid's own handling of it.
    void mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint point);
    // A double click with the left button on the grid or its header; the second press of it
    // is reported by mousePressed right after.
    void gridDoubleClicked();
    // A key that types a character; Enter arrives as a carriage return.
    void characterKeyPressed(QChar key);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    // A text grid has no type-to-find; at a million rows it would walk the whole list.
    void keyboardSearch(const QString &) override {}

private:
    friend class PlayerGridHeader;
    void reportPress(QMouseEvent *event, QWidget *receiver);
    void reportDoubleClick(QMouseEvent *event, QWidget *receiver);

    PlayerGridModel *m_model = nullptr;
};
