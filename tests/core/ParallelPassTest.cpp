// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/ParallelPass.h"

#include <QTest>

#include <atomic>
#include <memory>
#include <stdexcept>

// The threads of a pass are kept for the next ones: what a pass promises must hold for a thread
// that has run tasks before, also after one of its tasks failed.
class ParallelPassTest : public QObject
{
    Q_OBJECT

private slots:
    void everyTaskRunsOnce_data();
    void everyTaskRunsOnce();
    void taskRunsPassOfItsOwn();
};

void ParallelPassTest::everyTaskRunsOnce_data()
{
    QTest::addColumn<int>("tasks");
    QTest::addColumn<int>("failing");

    QTest::newRow("one task") << 1 << -1;
    QTest::newRow("nine tasks") << 9 << -1;
    QTest::newRow("a kept thread's task fails") << 9 << 5;
    QTest::newRow("the calling thread's task fails") << 9 << 0;
}

void ParallelPassTest::everyTaskRunsOnce()
{
    QFETCH(int, tasks);
    QFETCH(int, failing);

    // The first pass starts the threads, the second fails where asked, the third finds the
    // threads again.
    for (int pass = 0; pass < 3; ++pass) {
        const auto runs = std::make_unique<std::atomic<int>[]>(size_t(tasks));
        bool failed = false;
        try {
            runTogether(tasks, [&](int task) {
                ++runs[size_t(task)];
                if (pass == 1 && task == failing)
                    throw std::runtime_error("task failed");
            });
        } catch (const std::runtime_error &) {
            failed = true;
        }
        QCOMPARE(failed, pass == 1 && failing >= 0);
        for (int task = 0; task < tasks; ++task)
            QVERIFY2(runs[size_t(task)] == 1, qPrintable(QStringLiteral("pass %1, task %2: %3 runs")
                                                             .arg(pass)
                                                             .arg(task)
                                                             .arg(runs[size_t(task)].load())));
    }
}

// The kept threads are all at work while each task waits for a pass of its own.
void ParallelPassTest::taskRunsPassOfItsOwn()
{
    std::atomic<int> runs = 0;
    runTogether(8, [&](int) { runTogether(8, [&](int) { ++runs; }); });
    QCOMPARE(runs.load(), 64);
}

QTEST_GUILESS_MAIN(ParallelPassTest)
#include "ParallelPassTest.moc"
