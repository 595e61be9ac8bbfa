// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main.h"
#include "WindowTestSupport.h"

#include <QScreen>
#include <QTest>
#include <QWindow>

// Where the windows open on a real X server, with a window manager's frames or without.
class WindowPlacementTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void mainWindowIsCentred();
    void sideWindowOpensCentredEveryTime_data();
    void sideWindowOpensCentredEveryTime();
    void messageBoxOpensOverTheWindow();

private:
    std::unique_ptr<TFormMercat> m_form;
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
    m_form = std::make_unique<TFormMercat>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void WindowPlacementTest::cleanupTestCase()
{
    m_form.reset();
}

void WindowPlacementTest::mainWindowIsCentred()
{
    const QRect frame = settledFrame(m_form.get());
    QVERIFY2(centredOnScreen(frame, m_form.get()), qPrintable(describe(frame)));
    QCOMPARE(m_form->size(), QSize(1042, 788));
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
