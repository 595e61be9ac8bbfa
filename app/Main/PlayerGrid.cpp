// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/PlayerGrid.h"

#include "Main/PlayerGridModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

// Hands the painting of every player cell to the grid's drawCell.
class PlayerCellDelegate final : public QStyledItemDelegate
{
public:
    explicit PlayerCellDelegate(PlayerGrid *grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        if (!m_grid->drawCell) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->save();
        m_grid->drawCell(*painter, index.column(), index.row() + 1, option.rect);
        painter->restore();
        // While the grid has the keyboard focus its current cell gets the focus frame, over the
        // cell's own painting, as a grid control draws it.
        if (option.state & QStyle::State_HasFocus)
            drawFocusFrame(painter, option);
    }

private:
    // The style's focus rectangle round the cell, as an item view draws it. Only the cell's edge
    // is left to it: a style that also tints the inside would change the current cell's colour.
    void drawFocusFrame(QPainter *painter, const QStyleOptionViewItem &option) const
    {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        focus.backgroundColor = option.palette.color(QPalette::Button);
        painter->save();
        painter->setClipRegion(QRegion(option.rect).subtracted(option.rect.adjusted(1, 1, -1, -1)),
                               Qt::IntersectClip);
        m_grid->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, m_grid);
        painter->restore();
    }

    PlayerGrid *m_grid;
};

} // namespace

// The header row: painted by the grid's drawCell as row 0, its presses reported as the grid's.
class PlayerGridHeader final : public QHeaderView
{
public:
    explicit PlayerGridHeader(PlayerGrid *grid)
        : QHeaderView(Qt::Horizontal, grid)
        , m_grid(grid)
    {}

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        if (!m_grid->drawCell) {
            QHeaderView::paintSection(painter, rect, logicalIndex);
            return;
        }
        // The header cells keep a grid line on their right and bottom, as the player cells do.
        const QRect cell = rect.adjusted(0, 0, -1, -1);
        painter->save();
        m_grid->drawCell(*painter, logicalIndex, 0, cell);
        painter->restore();
        painter->save();
        painter->setPen(gridLineColor());
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->restore();
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        QHeaderView::mousePressEvent(event);
        m_grid->reportPress(event, viewport());
    }

    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        QHeaderView::mouseDoubleClickEvent(event);
        m_grid->reportDoubleClick(event, viewport());
    }

private:
    QColor gridLineColor() const
    {
        QStyleOptionViewItem option;
        option.initFrom(m_grid);
        return QColor::fromRgba(
            uint(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, m_grid)));
    }

    PlayerGrid *m_grid;
};

PlayerGrid::PlayerGrid(QWidget *parent)
    : QTableView(parent)
{
    setHorizontalHeader(new PlayerGridHeader(this));
    setItemDelegate(new PlayerCellDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // The columns fit the window's designed width; a screen too narrow for it scrolls them.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::ClickFocus);
    setWordWrap(false);
    setCornerButtonEnabled(false);

    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(SectionHeight);
    verticalHeader()->setDefaultSectionSize(SectionHeight);

    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setFixedHeight(SectionHeight);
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

void PlayerGrid::showFirstRow()
{
    setCurrentCell(col(), 1);
    verticalScrollBar()->setValue(0);
}

void PlayerGrid::mousePressEvent(QMouseEvent *event)
{
    // Only a left press moves the current cell; a right press leaves it for the context menu.
    if (event->button() == Qt::LeftButton)
        QTableView::mousePressEvent(event);
    else
        event->accept();
    reportPress(event, viewport());
}

void PlayerGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    reportDoubleClick(event, viewport());
}

void PlayerGrid::keyPressEvent(QKeyEvent *event)
{
    // Either Enter key types a carriage return, and the grid itself does nothing with it.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter)
        event->accept();
    else
        QTableView::keyPressEvent(event);
    const QString text = enter ? QStringLiteral("\r") : event->text();
    if (text.size() == 1)
        emit characterKeyPressed(text[0]);
}

void PlayerGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Qt's table view tells a screen reader that its new current cell has the focus even while
    // another control has it, and the reader would leave the field the user is in.
    if (hasFocus())
        QTableView::currentChanged(current, previous);
    else
        QAbstractItemView::currentChanged(current, previous);
}

void PlayerGrid::reportPress(QMouseEvent *event, QWidget *receiver)
{
    emit mousePressed(event->button(), event->modifiers(),
                      receiver->mapTo(this, event->position().toPoint()));
}

void PlayerGrid::reportDoubleClick(QMouseEvent *event, QWidget *receiver)
{
    if (event->button() == Qt::LeftButton)
        emit gridDoubleClicked();
    reportPress(event, receiver);
}
