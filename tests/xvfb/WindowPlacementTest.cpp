// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/Main.h"
#include "PlayerFixture.h"
#include "WindowTestFixture.h"
#include "WindowTestSupport.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QWindow>

// Where the windows open on a real X server, with a window manager's frames or without.
class WindowPlacementTest : public WindowTestFixture
{
    Q_OBJECT

public:
    WindowPlacementTest()
        : WindowTestFixture(Lifetime::TestCase)
    {}

private slots:
    void initTestCase();
    void mainWindowFitsTheWorkArea();
    void everyControlCanBeReached();
    void sideWindowOpensCentredEveryTime_data();
    void sideWindowOpensCentredEveryTime();
    void messageBoxOpensOverTheWindow();
};

namespace {

// The window's frame, once the server has shown it and a window manager has framed and placed
// it; a window manager answers a while after the window is mapped.
QRect settledFrame(QWidget *window)
{
    if (!QTest::qWaitForWindowExposed(window))
        return {};
    QRect frame = window->frameGeometry();
    for (int calm = 0; calm < 5;) {
        QTest::qWait(50);
        const QRect now = window->frameGeometry();
        calm = now == frame ? calm + 1 : 0;
        frame = now;
    }
    return frame;
}

QString describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Whether a rectangle of a widget shows whole: on the screen's work area and, inside the window's
// content, where its scrolling shows.
bool shownWhole(const QWidget *widget, const QRect &rect, const QScrollArea *content,
                const QRect &area)
{
    const QRect onScreen(widget->mapToGlobal(rect.topLeft()), rect.size());
    QRect shown = area.adjusted(-1, -1, 1, 1);
    if (content->widget()->isAncestorOf(widget))
        shown &= QRect(content->viewport()->mapToGlobal(QPoint()), content->viewport()->size());
    return shown.contains(onScreen);
}

// Whether the frame stands in the middle of the screen's work area, to the pixel.
bool centredOnScreen(const QRect &frame, const QWidget *window)
{
    const QRect area = window->screen()->availableGeometry();
    const QPoint offset = frame.center() - area.center();
    return qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1;
}

} // namespace

void WindowPlacementTest::initTestCase()
{
    // More players than any of the screens shows at once.
    showForm([](TFormMercat &form) {
        addPlayers(form.table(), 100);
        form.FindDataOut();
    });
}

// The designed window where it fits with its frame; else, along each side where it does not, as
// large as the work area, the grid giving up rows and the content scrolling across. The screen
// with the window on it is kept for looking at, named after the screen and the frame.
void WindowPlacementTest::mainWindowFitsTheWorkArea()
{
    TFormMercat *form = m_form.get();
    const QRect frame = settledFrame(form);
    const QRect area = form->screen()->availableGeometry();
    const QSize border = frame.size() - form->size();
    const QSize designed(1042, 788);
    const bool wide = designed.width() + border.width() <= area.width();
    const bool tall = designed.height() + border.height() <= area.height();

    // The current cell in the picture as the user sees it after an arrow key.
    PlayerGrid *grid = form->grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, 2, 1));
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::qWait(100);
    const QImage screen = form->screen()->grabWindow(0).toImage();
    const QString name = QStringLiteral("window-%1x%2%3-%4%-%5.png")
                             .arg(screen.width())
                             .arg(screen.height())
                             .arg(area == form->screen()->geometry() ? "" : "-panel")
                             .arg(qRound(form->devicePixelRatio() * 100))
                             .arg(border.isNull() ? "bare" : "framed");
    QVERIFY(screen.save(name));
    qInfo("%s: frame %s on a work area of %s", qPrintable(name), qPrintable(describe(frame)),
          qPrintable(describe(area)));

    QVERIFY2(centredOnScreen(frame, form), qPrintable(describe(frame)));
    // Rounded to whole pixels of the scaled screen, a side may cross the work area by one.
    QVERIFY2(area.adjusted(-1, -1, 1, 1).contains(frame), qPrintable(describe(frame)));
    if (wide)
        QCOMPARE(form->width(), designed.width());
    else
        QVERIFY2(frame.width() >= area.width() - 2, qPrintable(describe(frame)));
    if (tall)
        QCOMPARE(form->height(), designed.height());
    else
        QVERIFY2(frame.height() >= area.height() - 2, qPrintable(describe(frame)));
    QVERIFY(form->minimumSize().width() + border.width() <= area.width());
    QVERIFY(form->minimumSize().height() + border.height() <= area.height());

    QCOMPARE(childOf<QGroupBox>(form, "GroupBox1")->size(), QSize(1008, 173));
    QCOMPARE(childOf<QStatusBar>(form, "StatusBar1")->height(), 19);

    // The grid gives up rows where the screen is too low; where it is too narrow, the content,
    // the grid with it, scrolls across, and nothing scrolls up and down.
    auto *content = childOf<QScrollArea>(form, "ContentScroll");
    QCOMPARE(grid->geometry().bottom(), grid->parentWidget()->height() - 8);
    QVERIFY(grid->viewport()->rect().contains(grid->visualRect(grid->model()->index(0, 0))));
    QVERIFY(!grid->horizontalScrollBar()->isVisible());
    QCOMPARE(content->horizontalScrollBar()->isVisible(), !wide);
    QVERIFY(!content->verticalScrollBar()->isVisible());
    // The last column comes into sight as the current cell reaches it.
    grid->setCurrentCell(13, 1);
    QVERIFY(
        shownWhole(grid->viewport(), grid->visualRect(grid->model()->index(0, 13)), content, area));
    grid->setCurrentCell(0, 1);
    QVERIFY(
        shownWhole(grid->viewport(), grid->visualRect(grid->model()->index(0, 0)), content, area));
}

// Every control of the main window, the hidden search group's too once Ctrl+Shift+F5 shows it,
// is whole on the screen, or inside the content, which scrolls to it; the status panels' texts
// show at one end of the content's scrolling or the other.
void WindowPlacementTest::everyControlCanBeReached()
{
    TFormMercat *form = m_form.get();
    const QRect area = form->screen()->availableGeometry();
    // As Ctrl+Shift+F5 shows it, without the filter's run.
    childOf<QGroupBox>(form, "GroupBox2")->show();
    auto *content = childOf<QScrollArea>(form, "ContentScroll");
    QScrollBar *across = content->horizontalScrollBar();
    int controls = 0;
    for (QWidget *widget : form->findChildren<QWidget *>()) {
        const bool control = qobject_cast<QAbstractButton *>(widget) ||
                             qobject_cast<QComboBox *>(widget) ||
                             qobject_cast<QAbstractSpinBox *>(widget) ||
                             qobject_cast<QScrollBar *>(widget) || qobject_cast<QLabel *>(widget);
        if (!control || !widget->isVisible())
            continue;
        ++controls;
        const QString name = widget->objectName() + " " + widget->metaObject()->className();
        if (widget->parentWidget()->objectName() == "StatusBar1") {
            const auto *panel = static_cast<QLabel *>(widget);
            QRect text(QPoint(),
                       QSize(qMax(1, panel->fontMetrics().horizontalAdvance(panel->text())), 1));
            text.moveCenter(panel->rect().center());
            across->setValue(0);
            const bool atStart = shownWhole(panel, text, content, area);
            across->setValue(across->maximum());
            QVERIFY2(atStart || shownWhole(panel, text, content, area), qPrintable(name));
            continue;
        }
        across->setValue(0);
        if (shownWhole(widget, widget->rect(), content, area))
            continue;
        QVERIFY2(content->widget()->isAncestorOf(widget), qPrintable(name));
        const QRect inContent(widget->mapTo(content->widget(), QPoint()), widget->size());
        content->ensureVisible(inContent.center().x(), inContent.center().y(),
                               inContent.width() / 2 + 1, inContent.height() / 2 + 1);
        QVERIFY2(shownWhole(widget, widget->rect(), content, area), qPrintable(name));
    }
    across->setValue(0);
    // Labels, boxes and spin fields, the eight buttons, the check box, the grid's scroll bar and
    // the five panels at the least.
    QVERIFY2(controls >= 26 + 8 + 3 + 1 + 5, qPrintable(QString::number(controls)));
}

void WindowPlacementTest::sideWindowOpensCentredEveryTime_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("player card") << QStringLiteral("TFormInfo");
    QTest::newRow("About") << QStringLiteral("TFormAbout");
}

void WindowPlacementTest::sideWindowOpensCentredEveryTime()
{
    QFETCH(QString, window);
    QDialog *dialog = nullptr;
    for (QDialog *child : m_form->findChildren<QDialog *>())
        if (child->metaObject()->className() == window)
            dialog = child;
    QVERIFY(dialog);
    QList<QRect> frames;
    ModalAnswer answer([&frames](QWidget *modal) {
        frames << settledFrame(modal);
        modal->close();
    });
    for (int opening = 0; opening < 3; ++opening)
        dialog->exec();
    QCOMPARE(frames.size(), 3);
    for (const QRect &frame : frames)
        QVERIFY2(centredOnScreen(frame, dialog), qPrintable(describe(frame)));
    QCOMPARE(frames[1], frames[0]);
    QCOMPARE(frames[2], frames[0]);
}

void WindowPlacementTest::messageBoxOpensOverTheWindow()
{
    QRect frame;
    ModalAnswer answer([&frame](QWidget *modal) {
        // A loaded window manager may map the box before it gives it its frame and size.
        QTest::qWaitFor([modal] {
            return modal->frameGeometry().width() > 100 && modal->frameGeometry().height() > 60;
        });
        frame = settledFrame(modal);
        modal->close();
    });
    m_form->runCommand([] { throw std::runtime_error("Ошибка"); });
    QVERIFY(answer.shown > 0);
    // Over the main window, as Qt places a box over its parent, whole and on the screen.
    QVERIFY2(m_form->frameGeometry().contains(frame), qPrintable(describe(frame)));
    QVERIFY(frame.width() > 100 && frame.height() > 60);
}

QTEST_MAIN(WindowPlacementTest)
#include "WindowPlacementTest.moc"
