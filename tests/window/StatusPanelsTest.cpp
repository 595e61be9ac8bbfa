// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/Main.h"
#include "WindowTestSupport.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include <chrono>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// What the status bar shows during a load and after it.
class StatusPanelsTest : public QObject
{
    Q_OBJECT

private slots:
    void slowSourceShowsHowFarTheLoadIs();
    void longSecondLineIsCutToThePanel();

private:
    QTemporaryDir m_dir;
};

// A pipe that gives a line now and then: the command repaints its progress itself, without
// returning to the event loop, about four times a second.
void StatusPanelsTest::slowSourceShowsHowFarTheLoadIs()
{
#ifndef Q_OS_UNIX
    QSKIP("needs a FIFO");
#else
    const QString fifo = m_dir.filePath(QStringLiteral("slow.mkl"));
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const QStringList records = samplePlayers();
    constexpr int Lines = 30;
    constexpr auto Pause = std::chrono::milliseconds(60);
    TFormMercat form;
    MessageBoxCatcher errors;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    std::thread writer([&] {
        const int out = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
        const auto put = [out](const QString &line) {
            const QByteArray bytes = encodeWindows1251(line + u'\n').value();
            return ::write(out, bytes.constData(), size_t(bytes.size())) == bytes.size();
        };
        bool written = put(QStringLiteral("Торнео")) && put(QStringLiteral("Сезон 27"));
        for (int i = 0; written && i < Lines; ++i) {
            std::this_thread::sleep_for(Pause);
            written = put(records.at(i % records.size()));
        }
        put(QStringLiteral("-999/"));
        ::close(out);
    });
    // The writer waits in open for the reader; this lets it get there first.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    PaintedTexts progress(childOf<QLabel>(&form, "StatusPanel0"));
    QElapsedTimer clock;
    clock.start();
    form.runCommand([&] { form.openMarketList(fifo); });
    const qint64 tookMs = clock.elapsed();
    writer.join();

    QCOMPARE(errors.text, QString());
    QCOMPARE(form.table().size(), Lines);
    // The panel's first paint, before the command, and its last, after it, are empty.
    progress.texts.removeAll(QString());
    QCOMPARE(progress.texts.value(0), QStringLiteral("Чтение файла ..."));
    const QRegularExpression counted(
        QStringLiteral("^Чтение файла \\.\\.\\. (\\d+) игрок(а|ов)?$"));
    QStringList shown;
    for (const QString &text : progress.texts) {
        if (counted.match(text).hasMatch() && !shown.contains(text))
            shown << text;
    }
    // About 1.8 s of trickle: some six different counts, and not a repaint for every line.
    QVERIFY2(shown.size() >= 3, qPrintable(progress.texts.join(u'|')));
    QVERIFY2(progress.texts.size() <= tookMs / 250 + 4, qPrintable(progress.texts.join(u'|')));
    QCOMPARE(form.panelText(0), QString());
#endif
}

// A megabyte of line 2 would be laid out at every repaint of the status bar: it is cut once.
void StatusPanelsTest::longSecondLineIsCutToThePanel()
{
    // As long as a line may be.
    const QString line = QStringLiteral("Сезон 27 ") + QString((1 << 20) - 16, u'ы');
    const QString path = writeMarketList(m_dir, samplePlayers(), QStringLiteral("long.mkl"), line);
    TFormMercat form;
    MessageBoxCatcher errors;
    form.runCommand([&] { form.openMarketList(path); });
    QCOMPARE(errors.text, QString());
    QCOMPARE(form.table().size(), 3);

    const QLabel *panel = childOf<QLabel>(&form, "StatusPanel2");
    const QString shown = form.panelText(2);
    QVERIFY2(shown.startsWith(QStringLiteral("Сезон 27 ыы")), qPrintable(shown.left(40)));
    QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown.right(5)));
    QVERIFY(panel->fontMetrics().horizontalAdvance(shown) <= panel->contentsRect().width());
}

QTEST_MAIN(StatusPanelsTest)
#include "StatusPanelsTest.moc"
