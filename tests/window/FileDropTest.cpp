// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/Main.h"
#include "WindowTestFixture.h"
#include "WindowTestSupport.h"
#include "Windows1251Encoder.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cstdio>
#include <memory>

namespace {

// Sends drag and drop events straight to the main window and checks which data it accepts and what
// it shows afterwards. dragAndDrop() plays the enter, move and drop events and notes the answer to
// each, while outcome() gathers the visible state so that a drop can be compared with an ordinary
// opening. The tests cover lists that open, data refused at all three events, a file name that is
// not UTF-8, and files that fail to load. A MessageBoxCatcher is set up before each drop, so that
// it sees the boxes the drop brings up.
struct DropResult
{
    bool enterAccepted = false;
    bool moveAccepted = false;
    bool dropAccepted = false;
};

// What the user sees after a command: the status panels, the players and the message boxes.
struct Outcome
{
    QStringList panels;
    int players = 0;
    QStringList messages;
};

} // namespace

class FileDropTest : public WindowTestFixture
{
    Q_OBJECT

private slots:
    void dropOpensFirstFile_data();
    void dropOpensFirstFile();
    void refusesWhatIsNoLocalFile_data();
    void refusesWhatIsNoLocalFile();
    void dropOpensNameInAnyEncoding();
    void dropFailsAsOpenFails_data();
    void dropFailsAsOpenFails();

private:
    // Drags the data over the window and drops it, as a file manager does.
    DropResult dragAndDrop(const QMimeData &data);
    Outcome outcome(const MessageBoxCatcher &catcher) const;

    QTemporaryDir m_dir;
};

// All three events are sent whatever the window answered before. In a real drag a refused enter
// would keep the later events away; here each answer is seen separately.
DropResult FileDropTest::dragAndDrop(const QMimeData &data)
{
    const QPoint pos = m_form->rect().center();
    DropResult result;
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_form.get(), &enter);
    result.enterAccepted = enter.isAccepted();
    QDragMoveEvent move(pos + QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_form.get(), &move);
    result.moveAccepted = move.isAccepted();
    QDropEvent drop(QPointF(pos + QPoint(5, 5)), Qt::CopyAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(m_form.get(), &drop);
    result.dropAccepted = drop.isAccepted();
    // The list is read once the drop has ended.
    QCoreApplication::sendPostedEvents();
    return result;
}

// Copies the texts out of the catcher, so the result can still be compared after that catcher is
// gone.
Outcome FileDropTest::outcome(const MessageBoxCatcher &catcher) const
{
    Outcome result;
    for (int panel = 0; panel < 4; ++panel)
        result.panels << m_form->panelText(panel);
    result.players = m_form->table().size();
    for (const MessageBoxCatcher::Box &box : catcher.shown)
        result.messages << box.text;
    return result;
}

void FileDropTest::dropOpensFirstFile_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::newRow("one file") << QStringList{"first.mkl"};
    QTest::newRow("two files: the first") << QStringList{"first.mkl", "second.mkl"};
    // The suffix plays no part in whether a file is accepted.
    QTest::newRow("any name") << QStringList{"list.txt"};
}

void FileDropTest::dropOpensFirstFile()
{
    QFETCH(QStringList, files);
    const QStringList players = samplePlayers();
    QList<QUrl> urls;
    // File i holds player i alone, so the name in the grid tells which of the files was opened.
    for (int i = 0; i < files.size(); ++i)
        urls << QUrl::fromLocalFile(writeMarketList(m_dir, players.mid(i, 1), files[i]));
    QMimeData data;
    data.setUrls(urls);

    MessageBoxCatcher catcher;
    const DropResult result = dragAndDrop(data);
    QVERIFY(result.enterAccepted);
    QVERIFY(result.moveAccepted);
    QVERIFY(result.dropAccepted);
    QCOMPARE(m_dialogCalls, 0);
    QVERIFY(catcher.shown.isEmpty());
    QCOMPARE(m_form->panelText(0), QString());
    QCOMPARE(m_form->panelText(1), files.first());
    QCOMPARE(m_form->panelText(3), "Игроков: 1");
    // Row 0 is the header, so row 1 is the first player, here the one from the first file.
    QCOMPARE(m_form->grid()->cellText(2, 1), "Иван Петров");
}

void FileDropTest::refusesWhatIsNoLocalFile_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("text");
    const QUrl list = QUrl::fromLocalFile(m_dir.filePath("market.mkl"));
    const QUrl web(QStringLiteral("https://www.example.org/market.mkl"));
    QTest::newRow("web address") << QList<QUrl>{web} << QString();
    // The first address decides: a local file behind a web address does not make the drop
    // acceptable.
    QTest::newRow("web address, then a file") << QList<QUrl>{web, list} << QString();
    QTest::newRow("folder") << QList<QUrl>{QUrl::fromLocalFile(m_dir.path())} << QString();
    // %00 decodes to a zero character inside the path. C file functions stop there, so
    // "market.mkl%00.txt" could pass for market.mkl.
    QTest::newRow("a zero in the name")
        << QList<QUrl>{QUrl(list.toString() + "%00.txt")} << QString();
    // A path given as plain text, with no URL, does not count as a file.
    QTest::newRow("text") << QList<QUrl>{} << list.toLocalFile();
}

void FileDropTest::refusesWhatIsNoLocalFile()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, text);
    writeMarketList(m_dir, samplePlayers());
    QMimeData data;
    // Only what the row supplies goes into the data, so the text row carries no URL list at all.
    if (!urls.isEmpty())
        data.setUrls(urls);
    if (!text.isEmpty())
        data.setText(text);

    MessageBoxCatcher catcher;
    const DropResult result = dragAndDrop(data);
    QVERIFY(!result.enterAccepted);
    QVERIFY(!result.moveAccepted);
    QVERIFY(!result.dropAccepted);
    // A refusal is silent: no box appears, the panels stay empty and no player is loaded.
    QVERIFY(catcher.shown.isEmpty());
    QCOMPARE(m_form->panelText(0), QString());
    QCOMPARE(m_form->panelText(1), QString());
    QCOMPARE(m_form->table().size(), 0);
}

// A file manager names the file by its bytes, which need not be UTF-8.
void FileDropTest::dropOpensNameInAnyEncoding()
{
#ifdef Q_OS_WIN
    QSKIP("Windows names files in UTF-16");
#else
    const QByteArray name = encodeWindows1251(u"Рынок.mkl").value();
    const QByteArray folder = QFile::encodeName(m_dir.path());
    // The C function takes the name as raw bytes, so the Windows-1251 name reaches the disk
    // unchanged.
    QCOMPARE(::rename(QFile::encodeName(writeMarketList(m_dir, samplePlayers())).constData(),
                      (folder + '/' + name).constData()),
             0);
    QMimeData data;
    // Each byte outside the unreserved ASCII characters is written as a percent code, so the name
    // becomes "%D0%FB%ED%EE%EA.mkl". These bytes are not valid UTF-8, yet the window has to find
    // the file and show its name in readable form.
    data.setUrls({QUrl::fromEncoded("file://" + folder + '/' + name.toPercentEncoding())});

    MessageBoxCatcher catcher;
    QVERIFY(dragAndDrop(data).dropAccepted);
    QVERIFY(catcher.shown.isEmpty());
    QCOMPARE(m_form->panelText(1), "Рынок.mkl");
    QCOMPARE(m_form->table().size(), samplePlayers().size());
#endif
}

void FileDropTest::dropFailsAsOpenFails_data()
{
    QTest::addColumn<QString>("path");
    QStringList bad = samplePlayers();
    // Spoils one number of the second player. replace() does nothing if the pattern is absent; the
    // list would then load without a message and the count of one message in the test would fail.
    bad[1].replace("/10/10/22/", "/10/1x/22/");
    QTest::newRow("bad ability level") << writeMarketList(m_dir, bad, "bad.mkl");
    QTest::newRow("missing file") << m_dir.filePath("absent.mkl");
}

void FileDropTest::dropFailsAsOpenFails()
{
    QFETCH(QString, path);

    Outcome opened;
    {
        // The inner scope ends this catcher before the next one starts, so each collects the boxes
        // of its own attempt.
        MessageBoxCatcher catcher;
        open(path);
        opened = outcome(catcher);
    }
    // Without this check, two attempts that both reported nothing would compare as equal.
    QCOMPARE(opened.messages.size(), 1);

    showForm();
    MessageBoxCatcher catcher;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    // The drop is accepted even for a file that is absent or malformed; the failure is reported
    // afterwards, just as when opening it.
    QVERIFY(dragAndDrop(data).dropAccepted);
    const Outcome dropped = outcome(catcher);
    QCOMPARE(dropped.messages, opened.messages);
    QCOMPARE(dropped.panels, opened.panels);
    QCOMPARE(dropped.players, opened.players);
}

QTEST_MAIN(FileDropTest)
#include "FileDropTest.moc"
