// SPDX-License-Identifier: GPL-3.0-or-later
#include "Info/CountryTable.h"
#include "Main/GridColumns.h"
#include "Main/Main.h"
#include "Main/PlayerGrid.h"
#include "ui_Main.h"
#include "widgets/ColourContrast.h"
#include "widgets/ImageList.h"
#include "widgets/ShapedTextCache.h"

#include <QPainter>

namespace {

// The player rows' fixed fills, whatever the palette: rows 1, 3, 5, ... and rows 2, 4, 6, ...
const QColor OddRowFill(255, 255, 255);
const QColor EvenRowFill(225, 225, 225);

// Text at least as readable as WCAG's AA level asks of body text, a frame as of other marks.
constexpr double TextContrast = 4.5;
constexpr double FrameContrast = 3.0;

} // namespace

void TFormMercat::setupGridEvents()
{
    ImageListFlag =
        std::make_unique<ImageList>(QStringLiteral(":/flags/flags-26x18.png"), QSize(26, 18));
    m_cellTexts = std::make_unique<ShapedTextCache>();
    PlayerGrid *grid = ui->StringGrid1;
    grid->drawCell = [this](QPainter &painter, int column, int row, const QRect &rect) {
        StringGrid1DrawCell(painter, column, row, rect);
    };
    grid->drawFocusFrame = [this](QPainter &painter, const QRect &rect) {
        drawGridFocusFrame(painter, rect);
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
    QColor background = OddRowFill;
    if (ARow % 2 == 0)
        background = EvenRowFill;
    const bool current = ACol == grid->col() && ARow == grid->row();
    if (current)
        background = buttonFace;
    if (ARow == 0)
        background = buttonFace;
    painter.fillRect(Rect, background);

    // The player rows' fills are fixed and take black; the button face is the theme's, and takes
    // the text colour the theme pairs with it, or black or white where that is hard to read.
    if (current || ARow == 0)
        painter.setPen(
            readableColour(palette().color(QPalette::ButtonText), buttonFace, {}, TextContrast));
    else
        painter.setPen(Qt::black);
    painter.setFont(grid->font());
    // Centred at the top as drawText places it, clipped to the rectangle, so a wide text loses
    // both of its ends.
    m_cellTexts->drawCentered(painter, KdnRect(Rect, 0, 4, -3, 0), grid->cellText(ACol, ARow));

    if (gridColumn(ACol).painting == Painting::Flag && ARow != 0)
        ImageListFlag->draw(painter, Rect.topLeft() + QPoint(2, 1),
                            FlagIndex(grid->cellText(int(GridColumn::Country), ARow)));
}

// Dotted as a grid control's focus frame, one pixel of the window wide along the cell's edge,
// clear of the flag; its colour stands out from the current cell and the rows beside it.
void TFormMercat::drawGridFocusFrame(QPainter &painter, const QRect &rect)
{
    const QColor colour =
        readableColour(palette().color(QPalette::WindowText), palette().color(QPalette::Button),
                       {OddRowFill, EvenRowFill}, FrameContrast);
    // Every other pixel, as a checkerboard's, so that the dots alternate round the corners too.
    const auto dot = [&](int x, int y) {
        if ((x - rect.left() + y - rect.top()) % 2 == 0)
            painter.fillRect(x, y, 1, 1, colour);
    };
    for (int x = rect.left(); x <= rect.right(); ++x) {
        dot(x, rect.top());
        dot(x, rect.bottom());
    }
    for (int y = rect.top() + 1; y < rect.bottom(); ++y) {
        dot(rect.left(), y);
        dot(rect.right(), y);
    }
}

void TFormMercat::StringGrid1MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)
{
    ui->StringGrid1->cellAt(QPoint(X, Y), &m_table.MouseCol, &m_table.MouseRow);
    m_table.HeaderHit = m_table.MouseRow == 0;
}
