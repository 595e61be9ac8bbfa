#include "PlayerGrid.h"

#include "PlayerGridModel.h"

#include <QHeaderView>
#include <QMouseEvent>

PlayerGrid::PlayerGrid(QWidget *parent)
    : QTableView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::ClickFocus);
    setWordWrap(false);
    setCornerButtonEnabled(false);

    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(RowHeight);
    verticalHeader()->setDefaultSectionSize(RowHeight);

    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setFixedHeight(RowHeight);
    horizontalHeader()->setDefaultAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

void PlayerGrid::setGridModel(PlayerGridModel *model)
{
    m_model = model;
    setModel(model);
    setCurrentCell(0, 1);
}

QString PlayerGrid::cellText(int column, int row) const
{
    return m_model ? m_model->cellText(column, row) : QString();
}

int PlayerGrid::colCount() const
{
    return m_model ? m_model->columnCount() : 0;
}

int PlayerGrid::rowCountWithHeader() const
{
    return m_model ? m_model->rowCount() + 1 : 1;
}

int PlayerGrid::col() const
{
    return qMax(0, currentIndex().column());
}

int PlayerGrid::row() const
{
    return qMax(0, currentIndex().row()) + 1;
}

void PlayerGrid::setCurrentCell(int column, int row)
{
    if (!m_model)
        return;
    const int modelRow = qBound(0, row - 1, m_model->rowCount() - 1);
    const int modelColumn = qBound(0, column, m_model->columnCount() - 1);
    setCurrentIndex(m_model->index(modelRow, modelColumn));
}

void PlayerGrid::cellAt(QPoint point, int *column, int *row) const
{
    *column = -1;
    *row = -1;
    const QPoint inViewport = point - viewport()->pos();
    const int c = columnAt(inViewport.x());
    if (c < 0)
        return;
    if (horizontalHeader()->geometry().contains(point)) {
        *column = c;
        *row = 0;
        return;
    }
    const int r = rowAt(inViewport.y());
    if (r < 0 || !viewport()->rect().contains(inViewport))
        return;
    *column = c;
    *row = r + 1;
}

void PlayerGrid::refill(const QList<int32_t> &view)
{
    const int column = col();
    const int oldRow = row();
    m_model->setView(view);
    setCurrentCell(column, oldRow);
}

void PlayerGrid::mousePressEvent(QMouseEvent *event)
{
    // Only a left press chooses the current cell; the right one opens the menu where it is.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}
