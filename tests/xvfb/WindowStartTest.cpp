// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/Main.h"
#include "WindowTestSupport.h"

#include <QLabel>
#include <QTest>

// The program's start with a market list named on its command line.
class WindowStartTest : public QObject
{
    Q_OBJECT

private slots:
    void listIsReadOnceTheWindowIsOnScreen();
};

void WindowStartTest::listIsReadOnceTheWindowIsOnScreen()
{
    QTemporaryDir dir;
    const QString path = writeMarketList(dir, samplePlayers());
    TFormMercat form;
    PaintedTexts progress(childOf<QLabel>(&form, "StatusPanel0"));
    form.openAfterFirstPaint(path);
    QCOMPARE(form.table().size(), 0);
    form.show();

    QTRY_COMPARE(form.panelText(StatusPanel::Players), "Игроков: 3");
    // The progress text reached the screen while the list was read, and went again after.
    QVERIFY2(progress.texts.contains("Чтение файла ..."), qPrintable(progress.texts.join('|')));
    QCOMPARE(form.panelText(StatusPanel::Progress), QString());
    QCOMPARE(form.table().size(), 3);
}

QTEST_MAIN(WindowStartTest)
#include "WindowStartTest.moc"
