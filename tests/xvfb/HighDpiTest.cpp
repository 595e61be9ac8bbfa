// SPDX-License-Identifier: GPL-3.0-or-later
#include "Info/CountryTable.h"
#include "Info/Info.h"
#include "Main/Main.h"
#include "WindowTestFixture.h"
#include "WindowTestSupport.h"

#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

// The main window and the player card on a screen scaled as laptops and large screens are
// (QT_SCALE_FACTOR of the test run): grabbed at the screen's pixels, with sharp pictures.
class HighDpiTest : public WindowTestFixture
{
    Q_OBJECT

public:
    HighDpiTest()
        : WindowTestFixture(Lifetime::TestCase)
    {}

private slots:
    void initTestCase();
    void mainWindowFitsTheScreen();
    void focusFrameShows();
    void flagCellShowsTheSharpPicture();
    void cardShowsTheSharpPicture();
    void otherPicturesComeInBothSizes();

private:
    QTemporaryDir m_dir;
    qreal m_scale = 1;
};

namespace {

// An image's pixels alone, for comparing: at a ratio of 1, and premultiplied, as a pixmap keeps
// them (half-transparent pixels lose a little on the way there).
QImage pixelsOf(const QImage &image)
{
    QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    pixels.setDevicePixelRatio(1);
    return pixels;
}

// The picture of a strip at (column, row) of pictures of this size in pixels.
QImage stripPicture(const QString &path, QSize size, int index)
{
    const QImage strip = QImage(path).convertToFormat(QImage::Format_ARGB32);
    const int columns = strip.width() / size.width();
    return strip.copy(
        QRect(QPoint(index % columns * size.width(), index / columns * size.height()), size));
}

// The picture drawn over the background, as a cell or a label shows it, at size pixels.
QImage shownOver(const QImage &picture, QColor background, QSize size)
{
    QImage shown(size, QImage::Format_ARGB32);
    shown.fill(background);
    QPainter painter(&shown);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(), size), picture);
    return shown;
}

// How far apart two pictures of one size are: the sum of their colour differences.
qint64 distance(const QImage &a, const QImage &b)
{
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            sum += colourDistance(a.pixelColor(x, y), b.pixelColor(x, y));
    return sum;
}

// At 200 % the grabbed pixels are the twice-as-large picture itself. At 150 % they are that
// picture made smaller, to within rounding (less than 2 of 255 a colour on average), and nearer
// to it than to the 100 % picture made larger.
void checkSharp(const QImage &grabbed, const QString &strip, QSize size, int index, QColor under,
                qreal scale)
{
    const QImage sharp =
        shownOver(stripPicture(QString(strip).replace(".png", "@2x.png"), size * 2, index), under,
                  grabbed.size());
    if (scale == 2) {
        QCOMPARE(pixelsOf(grabbed), pixelsOf(sharp));
        return;
    }
    const QImage soft = shownOver(stripPicture(strip, size, index), under, grabbed.size());
    const qint64 colours = 3 * qint64(grabbed.width()) * grabbed.height();
    QVERIFY2(distance(grabbed, sharp) < 2 * colours &&
                 distance(grabbed, sharp) < distance(grabbed, soft),
             qPrintable(QStringLiteral("%1 from the sharp picture, %2 from the soft one")
                            .arg(distance(grabbed, sharp))
                            .arg(distance(grabbed, soft))));
}

} // namespace

void HighDpiTest::initTestCase()
{
    m_scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble();
    if (m_scale <= 1)
        QSKIP("needs QT_SCALE_FACTOR above 1, as the test run sets it");
    showForm();
    m_form->openMarketList(writeMarketList(m_dir, samplePlayers()));
    QCOMPARE(m_form->grid()->rowCountWithHeader(), 4);
}

// The designed size where it fits the screen, else as tall as the screen, the status bar on it;
// grabbed at the screen's pixels.
void HighDpiTest::mainWindowFitsTheScreen()
{
    const QRect area = m_form->screen()->availableGeometry();
    QCOMPARE(m_form->width(), 1042);
    if (area.height() >= 788)
        QCOMPARE(m_form->height(), 788);
    else
        QVERIFY2(m_form->height() >= area.height() - 2 && m_form->height() <= area.height(),
                 qPrintable(QString::number(m_form->height())));
    const auto *statusBar = childOf<QStatusBar>(m_form.get(), "StatusBar1");
    QVERIFY(area.contains(QRect(statusBar->mapToGlobal(QPoint()), statusBar->size())));
    const QPixmap grabbed = m_form->grab();
    QCOMPARE(grabbed.devicePixelRatio(), m_scale);
    QCOMPARE(grabbed.size(), (QSizeF(m_form->size()) * m_scale).toSize());
}

// The focus frame stands out on the current cell at the screen's pixels while the grid has the
// focus; the grid so is kept for looking at.
void HighDpiTest::focusFrameShows()
{
    PlayerGrid *grid = m_form->grid();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    grid->clearFocus();
    grid->setCurrentCell(4, 2);
    const QImage plain = currentCellPicture(grid);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, 4, 1));
    QTest::keyClick(grid, Qt::Key_Down);
    QVERIFY(grid->hasFocus());
    QCOMPARE(grid->row(), 2);
    const QImage framed = currentCellPicture(grid);
    QCOMPARE(framed.size(),
             (QSizeF(grid->visualRect(grid->currentIndex()).size()) * m_scale).toSize());
    const FocusMark mark = focusMark(framed, plain);
    QVERIFY2(mark.markedEdge >= 0.4, qPrintable(QString::number(mark.markedEdge)));
    QCOMPARE(mark.changedInside, 0);
    QVERIFY(grid->grab().save(QStringLiteral("focus-frame-%1%.png").arg(qRound(m_scale * 100))));

    grid->clearFocus();
    QCOMPARE(focusMark(currentCellPicture(grid), plain).markedEdge, 0.0);
}

void HighDpiTest::flagCellShowsTheSharpPicture()
{
    PlayerGrid *grid = m_form->grid();
    const int flagIndex = FlagIndex(grid->cellText(4, 1));
    QVERIFY(flagIndex > 0);
    // The flag stands 2 and 1 pixels into its cell, on the cell's background.
    const QRect cell = grid->visualRect(grid->model()->index(0, 3));
    const QRect flag(cell.topLeft() + QPoint(2, 1), QSize(26, 18));
    const QImage grabbed =
        grid->viewport()->grab(flag).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(grabbed.size(), (QSizeF(26, 18) * m_scale).toSize());
    const QColor under =
        grid->viewport()->grab(QRect(cell.topLeft(), QSize(1, 1))).toImage().pixelColor(0, 0);
    checkSharp(grabbed, ":/flags/flags-26x18.png", QSize(26, 18), flagIndex, under, m_scale);
}

void HighDpiTest::cardShowsTheSharpPicture()
{
    auto *card = m_form->findChild<TFormInfo *>();
    QVERIFY(card);
    QImage flag;
    QColor under;
    QSize cardSize;
    ModalAnswer answer([&](QWidget *modal) {
        QVERIFY(QTest::qWaitForWindowExposed(modal));
        cardSize = modal->grab().size();
        auto *label = childOf<QLabel>(modal, "ImageFlag");
        flag = label->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // The card's own colour, just left of the picture.
        const QPoint beside = label->geometry().topLeft() - QPoint(1, 0);
        under = modal->grab(QRect(beside, QSize(1, 1))).toImage().pixelColor(0, 0);
        modal->close();
    });
    PlayerGrid *grid = m_form->grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, 2, 1));
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(answer.shown, 1);
    QCOMPARE(cardSize, (QSizeF(card->size()) * m_scale).toSize());
    QCOMPARE(flag.size(), (QSizeF(62, 42) * m_scale).toSize());
    checkSharp(flag, ":/flags/flags-62x42.png", QSize(62, 42), FlagIndex(grid->cellText(4, 1)),
               under, m_scale);
}

// The toolbar's icons hold the twice-as-large pictures for Qt to draw on a scaled screen, and
// the card's position picture and the About picture are made from them.
void HighDpiTest::otherPicturesComeInBothSizes()
{
    const QImage toolbar = pixelsOf(QImage(":/pictures/toolbar-48@2x.png"));
    auto *open = childOf<QToolButton>(m_form.get(), "ToolButtonOpen");
    QCOMPARE(pixelsOf(open->icon().pixmap(QSize(48, 48), 2.0).toImage()),
             toolbar.copy(96, 0, 96, 96));

    QPixmap position;
    QPixmap about;
    ModalAnswer answer([&](QWidget *modal) {
        if (auto *label = modal->findChild<QLabel *>("ImagePlayer"))
            position = label->pixmap();
        if (auto *label = modal->findChild<QLabel *>("ProgramIcon"))
            about = label->pixmap();
        modal->close();
    });
    PlayerGrid *grid = m_form->grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, 2, 1));
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::mouseClick(childOf<QToolButton>(m_form.get(), "ToolButtonAbout"), Qt::LeftButton);
    QCOMPARE(answer.shown, 2);

    QCOMPARE(position.devicePixelRatio(), 2.0);
    QCOMPARE(position.size(), QSize(124, 124));
    const QImage positions = pixelsOf(QImage(":/pictures/players-62@2x.png"));
    const QImage shown = pixelsOf(position.toImage());
    bool found = false;
    for (int index = 0; index < positions.width() / 124; ++index)
        found = found || shown == positions.copy(index * 124, 0, 124, 124);
    QVERIFY2(found, "the card's position picture is none of the twice-as-large ones");

    // Drawn to the picture's logical size from the 96-pixel picture.
    QCOMPARE(about.devicePixelRatio(), 2.0);
    QCOMPARE(about.deviceIndependentSize().toSize(), QSize(51, 51));
}

QTEST_MAIN(HighDpiTest)
#include "HighDpiTest.moc"
