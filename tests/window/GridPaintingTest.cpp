// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/Main.h"
#include "Main/PlayerGrid.h"
#include "Main/PlayerGridModel.h"
#include "PlayerFixture.h"
#include "WindowTestFixture.h"
#include "WindowTestSupport.h"
#include "widgets/ImageList.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QTest>

#include <memory>

namespace {

const QColor White(255, 255, 255);
const QColor LightGrey(225, 225, 225);

// How far apart the most different pixels of two pictures of one size are.
int largestDistance(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            largest = std::max(largest, colourDistance(a.pixelColor(x, y), b.pixelColor(x, y)));
    return largest;
}

} // namespace

class GridPaintingTest : public WindowTestFixture
{
    Q_OBJECT

private slots:
    void init();

    void rowColours();
    void currentCellMoves();
    void focusFrame();
    void flags_data();
    void flags();
    void emptyViewShowsNoFlag();
    void textStaysInsideItsRectangle();
    void cellSizes_data();
    void cellSizes();
    void mousePress_data();
    void mousePress();

private:
    void show(const QList<Player> &players);
    // Cell (column, row) in the grid's coordinates, without its grid lines; row 0 the header.
    QRect cellRect(int column, int row) const;
    QColor pixel(int column, int row, QPoint offset = QPoint(1, 1)) const;
    QColor buttonFace() const { return m_form->palette().color(QPalette::Button); }

    PlayerGrid *m_grid = nullptr;
};

void GridPaintingTest::init()
{
    showForm();
    m_grid = m_form->grid();
}

void GridPaintingTest::show(const QList<Player> &players)
{
    fillTable(m_form->table(), players);
    m_form->FindDataOut();
}

QRect GridPaintingTest::cellRect(int column, int row) const
{
    if (row == 0) {
        const QHeaderView *header = m_grid->horizontalHeader();
        return QRect(header->pos() + QPoint(header->sectionViewportPosition(column), 0),
                     QSize(header->sectionSize(column) - 1, header->height() - 1));
    }
    const QModelIndex index = m_grid->gridModel()->index(row - 1, column);
    return m_grid->visualRect(index).translated(m_grid->viewport()->pos());
}

QColor GridPaintingTest::pixel(int column, int row, QPoint offset) const
{
    return m_grid->grab().toImage().pixelColor(cellRect(column, row).topLeft() + offset);
}

void GridPaintingTest::rowColours()
{
    QVERIFY(buttonFace() != White && buttonFace() != LightGrey);
    show({Player{}, Player{}, Player{}, Player{}});
    m_grid->setCurrentCell(2, 3);
    const QImage image = m_grid->grab().toImage();
    const auto at = [&](int column, int row) {
        return image.pixelColor(cellRect(column, row).topLeft() + QPoint(1, 1));
    };
    for (int column : {0, 3, 5, 13}) {
        QCOMPARE(at(column, 0), buttonFace());
        QCOMPARE(at(column, 1), White);
        QCOMPARE(at(column, 2), LightGrey);
        QCOMPARE(at(column, 4), LightGrey);
    }
    QCOMPARE(at(1, 3), White);
    QCOMPARE(at(2, 3), buttonFace());
    QCOMPARE(at(3, 3), White);
}

void GridPaintingTest::currentCellMoves()
{
    show({Player{}, Player{}, Player{}});
    m_grid->setCurrentCell(4, 2);
    QCOMPARE(pixel(4, 2), buttonFace());
    m_grid->setCurrentCell(6, 1);
    QCOMPARE(pixel(4, 2), LightGrey);
    QCOMPARE(pixel(6, 1), buttonFace());
    // A current cell on the grey row of a sorted view follows the row, not the player.
    m_form->table().ViewIdx = {2, 1, 0};
    m_form->FindDataOut();
    QCOMPARE(pixel(4, 2), LightGrey);
    QCOMPARE(pixel(6, 1), buttonFace());
}

// While the grid has the keyboard focus, the style's focus rectangle stands on the current cell's
// edge, drawn over the cell; it follows the arrow keys and goes with the focus, and the inside
// keeps the current cell's colour.
void GridPaintingTest::focusFrame()
{
    show({Player{.country = ""}, Player{.country = ""}, Player{.country = ""}});
    m_grid->setCurrentCell(4, 2);
    const QImage plain = m_grid->grab(cellRect(4, 2)).toImage();

    m_grid->setCurrentCell(4, 1);
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    m_grid->setFocus();
    QVERIFY(m_grid->hasFocus());
    QTest::keyClick(m_grid, Qt::Key_Down);
    QCOMPARE(m_grid->row(), 2);
    const FocusMark mark = focusMark(currentCellPicture(m_grid), plain);
    QVERIFY2(mark.markedEdge >= 0.4, qPrintable(QString::number(mark.markedEdge)));
    QCOMPARE(mark.changedInside, 0);

    // The style's own rectangle over the unfocused cell, on its edge: to a level a colour, where
    // a widget's painting rounds antialiased corners other than an image's.
    QImage framed = plain;
    QStyleOptionFocusRect focus;
    focus.initFrom(m_grid);
    focus.rect = framed.rect();
    focus.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange | QStyle::State_Item;
    focus.backgroundColor = buttonFace();
    QPainter painter(&framed);
    painter.setClipRegion(QRegion(focus.rect).subtracted(focus.rect.adjusted(1, 1, -1, -1)));
    m_grid->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, m_grid);
    painter.end();
    QVERIFY(largestDistance(m_grid->grab(cellRect(4, 2)).toImage(), framed) <= 3);
    // The cell left behind has no frame.
    const QImage left = m_grid->grab(cellRect(4, 1)).toImage();
    QCOMPARE(left.pixelColor(0, 0), White);
    QCOMPARE(left.pixelColor(left.width() - 1, left.height() - 1), White);

    m_grid->clearFocus();
    QCOMPARE(m_grid->grab(cellRect(4, 2)).toImage(), plain);
}

void GridPaintingTest::flags_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<int>("picture");
    QTest::newRow("Россия") << "Россия" << 160;
    QTest::newRow("Англия") << "Англия" << 9;
    QTest::newRow("unknown country") << "Атлантида" << 0;
    QTest::newRow("other spelling") << "россия" << 0;
    QTest::newRow("empty country") << "" << 0;
}

void GridPaintingTest::flags()
{
    QFETCH(QString, country);
    QFETCH(int, picture);
    show({Player{.country = "Япония"}, Player{.country = country}});
    m_grid->setCurrentCell(0, 1);

    // The flag stands at left + 2, top + 1 on the row's own background.
    const ImageList flags(QStringLiteral(":/flags/flags-26x18.png"), QSize(26, 18));
    QImage expected(flags.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(LightGrey);
    QPainter painter(&expected);
    flags.draw(painter, QPoint(0, 0), picture);
    painter.end();

    const QRect cell = cellRect(3, 2);
    const QImage image = m_grid->grab().toImage().convertToFormat(expected.format());
    QCOMPARE(image.copy(QRect(cell.topLeft() + QPoint(2, 1), flags.size())), expected);
    QCOMPARE(image.pixelColor(cell.topLeft() + QPoint(1, 1)), LightGrey);
    QCOMPARE(image.pixelColor(cell.topLeft() + QPoint(2 + 26, 1)), LightGrey);

    // The header's flag column shows no flag.
    const QRect header = cellRect(3, 0);
    for (int x = header.left(); x <= header.right(); ++x)
        QCOMPARE(image.pixelColor(x, header.top() + 5), buttonFace());
}

void GridPaintingTest::emptyViewShowsNoFlag()
{
    m_form->FindDataOut();
    const ImageList flags(QStringLiteral(":/flags/flags-26x18.png"), QSize(26, 18));
    const QImage noFlag = flags.picture(0).toImage();
    const QImage image = m_grid->grab().toImage();
    const QPoint flagTopLeft = cellRect(3, 1).topLeft() + QPoint(2, 1);
    // The hatching's opaque pixels come through unchanged.
    int opaque = 0;
    for (int y = 0; y < noFlag.height(); ++y) {
        for (int x = 0; x < noFlag.width(); ++x) {
            if (noFlag.pixelColor(x, y).alpha() != 255)
                continue;
            ++opaque;
            QCOMPARE(image.pixelColor(flagTopLeft + QPoint(x, y)), noFlag.pixelColor(x, y));
        }
    }
    QVERIFY(opaque > 100);
    QCOMPARE(pixel(5, 1), White);
}

void GridPaintingTest::textStaysInsideItsRectangle()
{
    // Text wider than its cell is cut at both ends, so it reaches into the last columns of
    // its rectangle but never past them, nor above 4 pixels from the top.
    show({Player{.pos = "ЦПЦПЦПЦПЦПЦПЦПЦПЦП", .club = "Ж"}});
    m_grid->setCurrentCell(0, 1);
    const QImage image = m_grid->grab().toImage();
    const QRect cell = cellRect(1, 1);
    const QRect text = TFormMercat::KdnRect(cell, 0, 4, -3, 0);
    int inked = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            if (image.pixelColor(x, y) == White)
                continue;
            QVERIFY2(text.contains(x, y),
                     qPrintable(QStringLiteral("ink at %1, %2").arg(x).arg(y)));
            ++inked;
        }
    }
    QVERIFY(inked > 20);
    bool leftEdge = false;
    bool rightEdge = false;
    for (int y = text.top(); y <= text.bottom(); ++y) {
        leftEdge |= image.pixelColor(text.left(), y) != White;
        rightEdge |= image.pixelColor(text.right(), y) != White;
    }
    QVERIFY(leftEdge && rightEdge);
}

void GridPaintingTest::cellSizes_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("width");
    const QList<int> widths = {35, 35, 150, 30, 120, 140, 35, 35, 35, 35, 190, 50, 40, 40};
    for (int c = 0; c < widths.size(); ++c)
        QTest::addRow("column %d", c) << c << widths[c];
}

void GridPaintingTest::cellSizes()
{
    QFETCH(int, column);
    QFETCH(int, width);
    show({Player{}, Player{}, Player{}});
    m_grid->setCurrentCell(0, 3);
    const QImage image = m_grid->grab().toImage();
    const QHeaderView *header = m_grid->horizontalHeader();
    const int left = m_grid->viewport()->x() + m_grid->columnViewportPosition(column);
    const auto run = [&](QPoint from, QPoint step) {
        const QColor colour = image.pixelColor(from);
        int length = 0;
        for (QPoint p = from; image.rect().contains(p) && image.pixelColor(p) == colour; p += step)
            ++length;
        return length;
    };
    // Each cell is one rectangle of its background, as large as its column and row say,
    // between grid lines of another colour; text and flag keep clear of its top and left.
    const struct
    {
        int top;
        QColor background;
    } rows[] = {{header->y(), buttonFace()},
                {m_grid->viewport()->y() + m_grid->rowViewportPosition(0), White},
                {m_grid->viewport()->y() + m_grid->rowViewportPosition(1), LightGrey}};
    for (const auto &row : rows) {
        const QPoint topLeft(left, row.top);
        QCOMPARE(image.pixelColor(topLeft), row.background);
        QCOMPARE(run(topLeft, QPoint(1, 0)), width);
        QCOMPARE(run(topLeft, QPoint(0, 1)), PlayerGrid::RowHeight);
    }
}

void GridPaintingTest::mousePress_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("mouseCol");
    QTest::addColumn<int>("mouseRow");
    QTest::addColumn<int>("currentCol");
    QTest::addColumn<int>("currentRow");
    // The current cell starts at column 0 of row 1; row -1 stands for below the last row.
    QTest::newRow("left on a header") << Qt::LeftButton << 5 << 0 << 5 << 0 << 0 << 1;
    QTest::newRow("right on a header") << Qt::RightButton << 11 << 0 << 11 << 0 << 0 << 1;
    QTest::newRow("left on a player") << Qt::LeftButton << 7 << 2 << 7 << 2 << 7 << 2;
    QTest::newRow("right on a player") << Qt::RightButton << 7 << 2 << 7 << 2 << 0 << 1;
    QTest::newRow("middle on a player") << Qt::MiddleButton << 4 << 1 << 4 << 1 << 0 << 1;
    QTest::newRow("below the last row") << Qt::LeftButton << 3 << -1 << -1 << -1 << 0 << 1;
}

void GridPaintingTest::mousePress()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(int, mouseCol);
    QFETCH(int, mouseRow);
    QFETCH(int, currentCol);
    QFETCH(int, currentRow);
    show({Player{}, Player{}});
    PlayerTable &table = m_form->table();
    table.HeaderHit = row != 0;

    // A press lands on the widget under the pointer: the header's viewport or the grid's.
    const QRect cell = row == -1 ? cellRect(column, 2).translated(0, 3 * PlayerGrid::RowHeight)
                                 : cellRect(column, row);
    QWidget *receiver = m_grid->childAt(cell.center());
    QTest::mousePress(receiver, button, {}, receiver->mapFrom(m_grid, cell.center()));
    QCOMPARE(table.MouseCol, mouseCol);
    QCOMPARE(table.MouseRow, mouseRow);
    QCOMPARE(table.HeaderHit, mouseRow == 0);
    QCOMPARE(m_grid->col(), currentCol);
    QCOMPARE(m_grid->row(), currentRow);
}

QTEST_MAIN(GridPaintingTest)
#include "GridPaintingTest.moc"
