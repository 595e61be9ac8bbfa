// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/Main.h"
#include "Main/PlayerGrid.h"
#include "Main/PlayerGridModel.h"
#include "PlayerFixture.h"
#include "WindowTestFixture.h"
#include "WindowTestSupport.h"
#include "widgets/ColourContrast.h"
#include "widgets/ImageList.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QTest>

#include <memory>

namespace {

const QColor White(255, 255, 255);
const QColor LightGrey(225, 225, 225);

// The palettes of the themes users run, by name; "default" is the one the test starts with.
QPalette themePalette(const QString &theme, const QPalette &start)
{
    struct Colours
    {
        const char *name;
        QColor window, windowText, button, buttonText;
    };
    const Colours themes[] = {
        // qt6ct's "darker" scheme.
        {"dark", QColor(0x35, 0x35, 0x35), Qt::white, QColor(0x42, 0x42, 0x42), Qt::white},
        // Windows' black high-contrast scheme: white text on black.
        {"black and white", Qt::black, Qt::white, Qt::black, Qt::white},
        // Windows' white high-contrast scheme: black text on white, buttons too.
        {"white high contrast", Qt::white, Qt::black, Qt::white, Qt::black},
        // A theme whose button text all but vanishes on its buttons.
        {"button text as dark as the buttons", QColor(0x60, 0x60, 0x60), Qt::black,
         QColor(0x60, 0x60, 0x60), QColor(0x50, 0x50, 0x50)},
    };
    QPalette palette = start;
    for (const Colours &colours : themes) {
        if (theme != QLatin1String(colours.name))
            continue;
        palette.setColor(QPalette::Window, colours.window);
        palette.setColor(QPalette::WindowText, colours.windowText);
        palette.setColor(QPalette::Base, colours.window);
        palette.setColor(QPalette::Text, colours.windowText);
        palette.setColor(QPalette::Button, colours.button);
        palette.setColor(QPalette::ButtonText, colours.buttonText);
    }
    return palette;
}

// How far the text of a cell stands out from its fill: as far as its most different pixel does,
// which is the text's own colour where a stroke covers a whole pixel.
double textContrast(const QImage &cell, QColor fill)
{
    double most = 1;
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x)
            most = std::max(most, contrastRatio(cell.pixelColor(x, y), fill));
    return most;
}

} // namespace

class GridPaintingTest : public WindowTestFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rowColours();
    void currentCellMoves();
    void textReadsOnEveryTheme_data();
    void textReadsOnEveryTheme();
    void defaultThemeKeepsBlackText();
    void focusFrame_data();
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
    // A new main window under the theme's palette.
    void showUnder(const QString &theme);
    void show(const QList<Player> &players);
    QImage cellPicture(int column, int row) const;
    // Cell (column, row) in the grid's coordinates, without its grid lines; row 0 the header.
    QRect cellRect(int column, int row) const;
    QColor pixel(int column, int row, QPoint offset = QPoint(1, 1)) const;
    QColor buttonFace() const { return m_form->palette().color(QPalette::Button); }

    PlayerGrid *m_grid = nullptr;
    QPalette m_startPalette;
};

void GridPaintingTest::initTestCase()
{
    m_startPalette = QApplication::palette();
}

void GridPaintingTest::init()
{
    showUnder(QStringLiteral("default"));
}

void GridPaintingTest::cleanup()
{
    WindowTestFixture::cleanup();
    QApplication::setPalette(m_startPalette);
}

void GridPaintingTest::showUnder(const QString &theme)
{
    QApplication::setPalette(themePalette(theme, m_startPalette));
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

QImage GridPaintingTest::cellPicture(int column, int row) const
{
    return m_grid->grab(cellRect(column, row)).toImage();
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

void GridPaintingTest::textReadsOnEveryTheme_data()
{
    QTest::addColumn<QString>("theme");
    for (const char *theme : {"default", "dark", "black and white", "white high contrast",
                              "button text as dark as the buttons"})
        QTest::newRow(theme) << QString::fromLatin1(theme);
}

// The header and the current cell, filled with the theme's button face, keep their text readable
// (WCAG's 4.5 : 1); the player rows keep their fills and black text whatever the theme.
void GridPaintingTest::textReadsOnEveryTheme()
{
    QFETCH(QString, theme);
    const QList<Player> players = {Player{.name = "Иван Петров"}, Player{.name = "Пётр Иванов"}};
    show(players);
    m_grid->setCurrentCell(2, 1);
    QList<QImage> rowWithDefault;
    for (int column = 0; column < m_grid->colCount(); ++column)
        rowWithDefault << cellPicture(column, 2);

    showUnder(theme);
    show(players);
    m_grid->setCurrentCell(2, 1);
    const QColor fill = buttonFace();
    QCOMPARE(pixel(2, 0), fill);
    QCOMPARE(pixel(2, 1), fill);
    for (const auto &[column, row] : {std::pair(2, 0), std::pair(5, 0), std::pair(2, 1)}) {
        const double contrast = textContrast(cellPicture(column, row), fill);
        QVERIFY2(
            contrast >= 4.5,
            qPrintable(QStringLiteral("cell %1, %2: %3 : 1").arg(column).arg(row).arg(contrast)));
    }
    for (int column = 0; column < m_grid->colCount(); ++column)
        QVERIFY2(cellPicture(column, 2) == rowWithDefault[column],
                 qPrintable(QStringLiteral("column %1").arg(column)));
}

// Under the palette the program starts with the header and the current cell look as they always
// did: black text, drawn as drawText draws it, on the button face.
void GridPaintingTest::defaultThemeKeepsBlackText()
{
    show({Player{.name = "Иван Петров"}});
    m_grid->setCurrentCell(2, 1);
    const auto blackText = [this](int column, int row, QColor fill) {
        const QRect cell = cellRect(column, row);
        QImage picture(cell.size(), QImage::Format_ARGB32_Premultiplied);
        picture.setDotsPerMeterX(qRound(m_grid->logicalDpiX() / 0.0254));
        picture.setDotsPerMeterY(qRound(m_grid->logicalDpiY() / 0.0254));
        picture.fill(fill);
        QPainter painter(&picture);
        painter.setFont(m_grid->font());
        painter.setPen(Qt::black);
        painter.drawText(TFormMercat::KdnRect(picture.rect(), 0, 4, -3, 0),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic,
                         m_grid->cellText(column, row));
        return picture;
    };
    const QImage::Format format = QImage::Format_ARGB32_Premultiplied;
    for (int column = 0; column < m_grid->colCount(); ++column)
        QVERIFY2(cellPicture(column, 0).convertToFormat(format) ==
                     blackText(column, 0, buttonFace()),
                 qPrintable(QStringLiteral("header %1").arg(column)));
    QCOMPARE(cellPicture(2, 1).convertToFormat(format), blackText(2, 1, buttonFace()));
    QCOMPARE(cellPicture(5, 1).convertToFormat(format), blackText(5, 1, White));
}

void GridPaintingTest::focusFrame_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<int>("column");
    // How far the frame stands out, at the least, from the two row colours beside the cell.
    QTest::addColumn<double>("besideRows");
    for (int column : {2, 3}) {
        const char *name = column == 3 ? "flag column" : "name column";
        QTest::addRow("default, %s", name) << QStringLiteral("default") << column << 3.0;
        QTest::addRow("black and white, %s", name)
            << QStringLiteral("black and white") << column << 3.0;
        QTest::addRow("white high contrast, %s", name)
            << QStringLiteral("white high contrast") << column << 3.0;
        // No colour reaches 3 : 1 against these buttons and the grey row both.
        QTest::addRow("dark, %s", name) << QStringLiteral("dark") << column << 2.5;
    }
}

// While the grid has the keyboard focus, a dotted frame one pixel wide stands on the current
// cell's edge, round the flag in the flag column, 3 : 1 or more against the cell's fill and, as
// far as any colour can, against the rows; it follows the arrow keys and goes with the focus.
void GridPaintingTest::focusFrame()
{
    QFETCH(QString, theme);
    QFETCH(int, column);
    QFETCH(double, besideRows);
    showUnder(theme);
    show({Player{}, Player{}, Player{}});
    m_grid->setCurrentCell(column, 2);
    const QImage plain = cellPicture(column, 2);

    m_grid->setCurrentCell(column, 1);
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    m_grid->setFocus();
    QVERIFY(m_grid->hasFocus());
    QTest::keyClick(m_grid, Qt::Key_Down);
    QCOMPARE(m_grid->row(), 2);
    const QImage framed = currentCellPicture(m_grid);
    const FocusMark mark = focusMark(framed, plain);
    QVERIFY2(mark.markedEdge >= 0.45 && mark.markedEdge <= 0.55,
             qPrintable(QString::number(mark.markedEdge)));
    QCOMPARE(mark.changedInside, 0);
    QCOMPARE(mark.fill, buttonFace());
    QVERIFY2(contrastRatio(mark.colour, mark.fill) >= 3, qPrintable(mark.colour.name()));
    for (const QColor &row : {White, LightGrey})
        QVERIFY2(contrastRatio(mark.colour, row) >= besideRows,
                 qPrintable(mark.colour.name() + " beside " + row.name()));
    // Dotted: every other pixel along each side, the corners included.
    const auto marked = [&](int x, int y) { return framed.pixelColor(x, y) == mark.colour; };
    for (int x = 0; x + 1 < framed.width(); ++x) {
        QVERIFY(marked(x, 0) != marked(x + 1, 0));
        QVERIFY(marked(x, framed.height() - 1) != marked(x + 1, framed.height() - 1));
    }
    for (int y = 0; y + 1 < framed.height(); ++y) {
        QVERIFY(marked(0, y) != marked(0, y + 1));
        QVERIFY(marked(framed.width() - 1, y) != marked(framed.width() - 1, y + 1));
    }

    // The cell left behind has no frame.
    const QImage left = cellPicture(column, 1);
    QCOMPARE(left.pixelColor(0, 0), White);
    QCOMPARE(left.pixelColor(left.width() - 1, left.height() - 1), White);

    m_grid->clearFocus();
    QCOMPARE(cellPicture(column, 2), plain);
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
