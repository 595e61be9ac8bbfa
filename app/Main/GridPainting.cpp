// SPDX-License-Identifier: GPL-3.0-or-later
#include "Info/CountryTable.h"
#include "Main/GridColumns.h"
#include "Main/Main.h"
#include "Main/PlayerGrid.h"
#include "ui_Main.h"
#include "widgets/ImageList.h"
#include "widgets/ShapedTextCache.h"

#include <QPainter>

void TFormMercat::setupGridEvents()
{
    ImageListFlag =
        std::make_unique<ImageList>(QStringLiteral(":/flags/flags-26x18.png"), QSize(26, 18));
    m_cellTexts = std::make_unique<ShapedTextCache>();
    PlayerGrid *grid = ui->StringGrid1;
    grid->drawCell = [this](QPainter &painter, int column, int row, const QRect &rect) {
        StringGrid1DrawCell(painter, column, row, rect);
    };
    connect(grid, &PlayerGrid::mousePressed, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint point) {
                StringGrid1MouseDown(button, modifiers, point.x(), point.y());
            });
    connect(grid, &PlayerGrid::gridDoubleClicked, this,
            [this] { runCommand([this] { StringGrid1DblClick(); }); });
    connect(grid, &PlayerGrid::characterKeyPressed, this,
            [this](QChar key) { runCommand([this, &key] { StringGrid1KeyPress(key); }); });
}

QRect TFormMercat::KdnRect(const QRect &Rect, int DLeft, int DTop, int DRight, int DBottom)
{
    return Rect.adjusted(DLeft, DTop, DRight, DBottom);
}

void TFormMercat::StringGrid1DrawCell(QPainter &painter, int ACol, int ARow, const QRect &Rect)
{
    const PlayerGrid *grid = ui->StringGrid1;
    const QColor buttonFace = palette().color(QPalette::Button);
    QColor background(255, 255, 255);
    if (ARow % 2 == 0)
        background = QColor(225, 225, 225);
    if (ACol == grid->col() && ARow == grid->row())
        background = buttonFace;
    if (ARow == 0)
        background = buttonFace;
    painter.fillRect(Rect, background);

    painter.setPen(Qt::black);
    painter.setFont(grid->font());
    // Centred at the top as drawText places it, clipped to the rectangle, so a wide text loses
    // both of its ends.
    m_cellTexts->drawCentered(painter, KdnRect(Rect, 0, 4, -3, 0), grid->cellText(ACol, ARow));

    if (gridColumn(ACol).painting == Painting::Flag && ARow != 0)
        ImageListFlag->draw(painter, Rect.topLeft() + QPoint(2, 1),
                            FlagIndex(grid->cellText(int(GridColumn::Country), ARow)));
}

void TFormMercat::StringGrid1MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)
{
    ui->StringGrid1->cellAt(QPoint(X, Y), &m_table.MouseCol, &m_table.MouseRow);
    m_table.HeaderHit = m_table.MouseRow == 0;
}
