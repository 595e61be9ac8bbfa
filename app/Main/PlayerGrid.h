#pragma once

#include <QTableView>

class PlayerGridModel;

// The player grid: a header row (row 0) and the player rows below it, addressed by
// column and row as a text grid is, with row 0 the header.
class PlayerGrid final : public QTableView
{
    Q_OBJECT

public:
    static constexpr int RowHeight = 20;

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

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    PlayerGridModel *m_model = nullptr;
};
