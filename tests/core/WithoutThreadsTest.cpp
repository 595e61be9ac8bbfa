// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/MarketListReader.h"
#include "Main/PlayerTable.h"
#include "Main/SalaryPriceFilter.h"
#include "Main/SearchFilter.h"
#include "MarketListGenerator.h"
#include "table/ParallelPass.h"

#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <system_error>

namespace {

std::atomic<int> refusedStarts = 0;

// What the system does when the process may have no more threads.
std::thread refuseThread(std::function<void()>)
{
    ++refusedStarts;
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

std::thread refuseMemory(std::function<void()>)
{
    ++refusedStarts;
    throw std::bad_alloc();
}

using Command = std::function<void(PlayerTable &)>;

void load(const QString &path, PlayerTable &table)
{
    MarketListReader reader(path);
    reader.readHeader();
    reader.readPlayers(table);
    table.showAllPlayers();
}

// Everything a command leaves that the grid and the queries read.
QStringList contents(const PlayerTable &table)
{
    QStringList texts;
    for (qsizetype p = 0; p < table.size(); p += 997) {
        texts << QStringLiteral("%1/%2/%3/%4/%5")
                     .arg(table.NameArr[p], table.ClubArr[p], table.PriceArr[p], table.SVArr[p],
                          QString::number(table.SVScore[p]));
    }
    return texts;
}

} // namespace

// Every part of the work that would run on a thread of its own runs on the calling thread
// when no thread can be had, with the same result.
class WithoutThreadsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameResultWithoutThreads_data();
    void sameResultWithoutThreads();

private:
    QTemporaryDir m_dir;
    QString m_list;
};

void WithoutThreadsTest::initTestCase()
{
    // Large enough for two stretches of the reader and several parts of every query.
    m_list = m_dir.filePath(QStringLiteral("players.mkl"));
    QCOMPARE(writeMarketList(m_list, 150000, 1), QString());
}

void WithoutThreadsTest::sameResultWithoutThreads_data()
{
    QTest::addColumn<ThreadStart>("start");
    QTest::addColumn<Command>("command");

    const Command search = [](PlayerTable &table) {
        SearchTexts texts;
        texts.TalentMin = QStringLiteral("40");
        texts.PriceMax = QStringLiteral("30000");
        texts.TurMax = QStringLiteral("30");
        searchPlayers(table, texts, false);
    };
    const Command salaryFilter = [](PlayerTable &table) { filterSalaryToPrice(table, 10); };
    const std::pair<const char *, ThreadStart> refusals[] = {
        {"no thread", refuseThread}, {"no memory for a thread", refuseMemory}};
    for (const auto &[how, start] : refusals) {
        QTest::addRow("load, %s", how) << start << Command();
        QTest::addRow("search, %s", how) << start << search;
        QTest::addRow("salary filter, %s", how) << start << salaryFilter;
    }
}

void WithoutThreadsTest::sameResultWithoutThreads()
{
    QFETCH(ThreadStart, start);
    QFETCH(Command, command);

    PlayerTable expected;
    load(m_list, expected);
    if (command)
        command(expected);

    PlayerTable table;
    if (command)
        load(m_list, table);
    refusedStarts = 0;
    const ThreadStart before = setThreadStart(start);
    try {
        if (command)
            command(table);
        else
            load(m_list, table);
    } catch (...) {
        setThreadStart(before);
        throw;
    }
    setThreadStart(before);

    QVERIFY2(refusedStarts > 0, "the command asked for no thread, so the case shows nothing");
    QCOMPARE(table.size(), expected.size());
    QCOMPARE(table.ViewIdx, expected.ViewIdx);
    QCOMPARE(contents(table), contents(expected));
}

QTEST_GUILESS_MAIN(WithoutThreadsTest)
#include "WithoutThreadsTest.moc"
