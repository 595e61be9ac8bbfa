// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/Main.h"
#include "Main/PlayerGrid.h"
#include "Main/PlayerGridModel.h"
#include "PlayerFixture.h"
#include "WindowTestFixture.h"
#include "WindowTestSupport.h"
#include "platform/Errors.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>

namespace {

// Makes a command of the main window fail halfway and checks that the table, the grid's model, its
// row count and the status bar still agree afterwards. One test throws an exception by hand after
// changing the table or the view, with a data row for each pair of change and exception; the other
// opens a real file whose reading fails after its players. Both load a list first, so there is an
// earlier view that could wrongly stay on screen, and both hand the checking to
// verifyConsistent().
enum class Failure
{
    OutOfMemory,
    TooLong,
    Other,
    ProgramError
};
enum class HalfDone
{
    TableShrunk,
    ViewNarrowed
};

// The single arg() fills both places of %1, so i = 7 gives a line that starts "7/Игрок 7/Россия".
QStringList records(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("%1/Игрок %1/Россия/Зенит/ЦП/24/60/35/70/95/0/2500/"
                                "10/10/10/10/10/10/10/10/10/10/5")
                     .arg(i);
    return lines;
}

const QString OutOfMemoryText =
    QStringLiteral("Недостаточно памяти: список слишком велик для этого компьютера.");

} // namespace

// Whatever makes a command fail halfway, the grid shows afterwards a view of players that the
// table holds, and the status bar counts it.
class FailedCommandTest : public WindowTestFixture
{
    Q_OBJECT

private slots:
    void failedCommandLeavesShownView_data();
    void failedCommandLeavesShownView();
    void listWithSparseTailAfterLargerList();

private:
    void verifyConsistent();

    QTemporaryDir m_dir;
};

void FailedCommandTest::verifyConsistent()
{
    const PlayerTable &table = m_form->table();
    const QList<int32_t> &view = table.ViewIdx;
    // The view holds positions in the table, so one left from a longer list would point past its
    // end. An empty view passes.
    QVERIFY(std::all_of(view.cbegin(), view.cend(),
                        [&](int32_t p) { return p >= 0 && p < table.size(); }));
    QCOMPARE(m_form->grid()->gridModel()->view(), view);
    // The header adds one row, and an empty view still keeps one row below it: 300 players give
    // 301 rows, none give 2.
    QCOMPARE(m_form->grid()->rowCountWithHeader(), std::max<int>(int(view.size()), 1) + 1);
    QCOMPARE(m_form->panelText(3), QStringLiteral("Игроков: %1").arg(view.size()));
}

void FailedCommandTest::failedCommandLeavesShownView_data()
{
    QTest::addColumn<HalfDone>("halfDone");
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QString>("message");

    const QList<std::pair<HalfDone, QByteArray>> halves = {
        {HalfDone::TableShrunk, "table shrunk"}, {HalfDone::ViewNarrowed, "view narrowed"}};
    for (const auto &[halfDone, name] : halves) {
        QTest::newRow(name + ", out of memory")
            << halfDone << Failure::OutOfMemory << OutOfMemoryText;
        QTest::newRow(name + ", container too long")
            << halfDone << Failure::TooLong << OutOfMemoryText;
        QTest::newRow(name + ", other") << halfDone << Failure::Other << "сбой";
        // Here and in the row before, the box shows the exception's own text; both memory failures
        // share one fixed text.
        QTest::newRow(name + ", program's error")
            << halfDone << Failure::ProgramError << "\"x\" не является целым числом";
    }
}

void FailedCommandTest::failedCommandLeavesShownView()
{
    QFETCH(HalfDone, halfDone);
    QFETCH(Failure, failure);
    QFETCH(QString, message);

    open(writeMarketList(m_dir, records(300)));
    QCOMPARE(m_form->table().ViewIdx.size(), 300);

    MessageBoxCatcher boxes;
    // The lambda throws in every case, so runCommand() has to catch the exception itself and
    // report it in a box.
    m_form->runCommand([&] {
        PlayerTable &table = m_form->table();
        if (halfDone == HalfDone::TableShrunk) {
            table.SetNullArray();
            for (int i = 0; i < 3; ++i)
                addPlayer(table, Player());
        } else {
            table.ViewIdx = {7, 3};
        }
        switch (failure) {
        case Failure::OutOfMemory:
            throw std::bad_alloc();
        case Failure::TooLong:
            throw std::length_error("vector::reserve");
        case Failure::Other:
            throw std::runtime_error("сбой");
        case Failure::ProgramError:
            throw ConversionError(QStringLiteral("\"x\" не является целым числом"));
        }
    });
    QCOMPARE(boxes.text, message);
    verifyConsistent();
    // A reset to all 300 players would satisfy verifyConsistent() too, so the narrowed view is
    // compared by itself, order included.
    if (halfDone == HalfDone::ViewNarrowed)
        QCOMPARE(m_form->table().ViewIdx, QList<int32_t>({7, 3}));
}

// A file far larger than its players (a list, then a sparse tail of zero bytes) fails on its
// endless last line; the players before it are shown, not the earlier list's view.
void FailedCommandTest::listWithSparseTailAfterLargerList()
{
    open(writeMarketList(m_dir, records(6000)));
    QCOMPARE(m_form->table().ViewIdx.size(), 6000);

    const QString path = m_dir.filePath(QStringLiteral("tail.mkl"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QStringList lines = QStringList({"Торнео", "Сезон 27, тур 14"}) + records(5000);
    file.write(encodeWindows1251(lines.join("\r\n") + "\r\n").value());
    file.close();
    // The cast comes before the shift because 200 << 30 does not fit in a 32-bit int.
    if (!file.resize(qint64(200) << 30))
        QSKIP("the file system holds no sparse file of 200 GiB");

    MessageBoxCatcher boxes;
    open(path);
    // Drops the huge tail before the checks, as a failed one leaves the test at once.
    file.resize(0);
    QVERIFY2(boxes.text.contains(u"строка 5003: строка длиннее 1048576 байт"),
             qPrintable(boxes.text));
    QCOMPARE(m_form->table().size(), 5000);
    QCOMPARE(m_form->panelText(1), "tail.mkl");
    verifyConsistent();
}

QTEST_MAIN(FailedCommandTest)
#include "FailedCommandTest.moc"
