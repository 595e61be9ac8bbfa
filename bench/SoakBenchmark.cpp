// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchmarkSupport.h"
#include "Main/ApplicationSetup.h"
#include "Main/Main.h"
#include "Main/PlayerGrid.h"
#include "Main/PlayerGridModel.h"
#include "WindowTestSupport.h"
#include "automation/WorkbookAutomation.h"
#include "table/MemoryReserve.h"
#include "table/ParallelPass.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QSpinBox>
#include <QTest>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <memory>

// A day's use of the main window: round after round of open, sort, search, clear, filter, card,
// About, copy and export, on two lists in turn. What the program freed must go back to the
// system: after the last round the resident memory stays within 1.3 times that after the first,
// and the threads and file descriptors do not grow. The run fails otherwise.

namespace {

int rounds = 100;
int players = 200'000;

// The workbooks the export handed over.
int workbooks = 0;

// The spreadsheet program the export hands its workbook to: it throws the file away.
struct DiscardingProgram final : SpreadsheetProgram
{
    bool isRegistered() override { return true; }
    bool open(const QString &path, std::function<void()>) override
    {
        ++workbooks;
        return QFile::remove(path);
    }
};

double statusValue(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toDouble();
    }
    return -1;
}

// What the process holds: its resident memory, beside the part of it that malloc counts in
// use, its threads and its open file descriptors.
struct Use
{
    double residentMegabytes = statusValue("VmRSS:") / 1024;
    double heapMegabytes = double(mallinfo2().uordblks + mallinfo2().hblkhd) / (1 << 20);
    double threads = statusValue("Threads:");
    double descriptors = double(QDir(QStringLiteral("/proc/self/fd")).count());
};

// A key as the user presses it, in the main window, which a closed modal window may have left
// inactive.
void press(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *window = widget->window();
    if (!window->isActiveWindow()) {
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            qFatal("the window does not become active");
    }
    QTest::keyClick(widget, key, modifiers);
    QApplication::processEvents();
}

// One round, each command as the user gives it; the modal windows (card, About, any message)
// are closed as they show.
void useWindow(TFormMercat &form, const QString &list, int round)
{
    QStringList messages;
    ModalAnswer closeModals([&messages](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            messages << box->text();
    });
    PlayerGrid *grid = form.grid();
    form.askMarketListFile = [list](QWidget *) { return list; };
    press(&form, Qt::Key_F3);
    if (form.table().ViewIdx.size() != players)
        qFatal("the list was not read: %lld players", qlonglong(form.table().ViewIdx.size()));
    // Over the rounds every column is sorted.
    grid->setCurrentCell(round % PlayerGridModel::ColumnCount, 1);
    press(&form, Qt::Key_F5);
    form.findChild<QSpinBox *>(QStringLiteral("SpinEditAgeMin"))->setValue(25);
    press(&form, Qt::Key_F7);
    press(&form, Qt::Key_F2);
    form.findChild<QSpinBox *>(QStringLiteral("SpinEdit1"))->setValue(3);
    press(&form, Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
    // The card of the player clicked, opened with Enter.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, 1, 1));
    press(grid, Qt::Key_Return);
    press(&form, Qt::Key_F1);
    form.UnicodeDOS2Click();
    form.Windows1Click();
    const int exported = workbooks;
    press(&form, Qt::Key_F8);
    press(&form, Qt::Key_F2);
    if (closeModals.shown != 2 || workbooks != exported + 1)
        qFatal("a command did not run: %d windows shown instead of the card and About, %d "
               "workbooks instead of one; messages: %s",
               closeModals.shown, workbooks - exported, qPrintable(messages.join(" | ")));
}

void BM_Soak(benchmark::State &state)
{
    const QString lists[2] = {generatedListPath(players),
                              generatedListPath(players, MarketListShape::DistinctClubs)};
    TFormMercat form;
    form.automation = std::make_unique<WorkbookAutomation>(std::make_unique<DiscardingProgram>());
    form.exportProgressMilliseconds = 0;
    form.show();
    if (!QTest::qWaitForWindowActive(&form))
        qFatal("the window is not shown");
    const Use start;
    std::fprintf(stderr, "start: %.1f MiB resident, %.0f threads, %.0f descriptors\n",
                 start.residentMegabytes, start.threads, start.descriptors);
    Use first;
    Use last;
    for (auto _ : state) {
        for (int round = 1; round <= rounds; ++round) {
            useWindow(form, lists[round % 2], round);
            last = Use();
            if (round == 1)
                first = last;
            std::fprintf(stderr,
                         "round %d: %.1f MiB resident (%.1f in use), %.0f threads, %.0f "
                         "descriptors\n",
                         round, last.residentMegabytes, last.heapMegabytes, last.threads,
                         last.descriptors);
        }
    }
    state.counters["start_MB"] = start.residentMegabytes;
    state.counters["round1_MB"] = first.residentMegabytes;
    state.counters["last_MB"] = last.residentMegabytes;
    state.counters["last_over_round1"] = last.residentMegabytes / first.residentMegabytes;
    state.counters["threads"] = last.threads;
    state.counters["descriptors"] = last.descriptors;
    if (last.residentMegabytes > 1.3 * first.residentMegabytes)
        state.SkipWithError("the resident memory grew past 1.3 times the first round's");
    else if (last.threads > first.threads)
        state.SkipWithError("the threads grew");
    else if (last.descriptors > first.descriptors)
        state.SkipWithError("the file descriptors grew");
}

// Takes --NAME=VALUE out of the command line into value.
void takeOption(int &argc, char **argv, const char *name, int &value)
{
    const QByteArray prefix = QByteArray("--") + name + '=';
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]).startsWith(prefix)) {
            value = QByteArray(argv[i]).mid(prefix.size()).toInt();
            std::memmove(argv + i, argv + i + 1, sizeof(char *) * size_t(argc - i));
            --argc;
            return;
        }
    }
}

// The console's report, which remembers whether a run failed.
class FailingReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            failed = failed || run.error_occurred;
        ConsoleReporter::ReportRuns(runs);
    }

    bool failed = false;
};

} // namespace

// Usage: SoakBenchmark [--rounds=100] [--players=200000]; exits non-zero when the rule fails.
int main(int argc, char **argv)
{
    // Malloc as the program sets it up: what it gives back is what is measured.
    MemoryReserve::setUpMalloc();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The workbooks go to a folder of this run's own: they are named by the second they are made.
    const QTemporaryDir workbookDir;
    qputenv("TMPDIR", QFile::encodeName(workbookDir.path()));
    takeOption(argc, argv, "rounds", rounds);
    takeOption(argc, argv, "players", players);
    QApplication app(argc, argv);
    setUpApplication(app);
    if (!startQtThreadPool(QtPoolThreads))
        qFatal("Qt's thread pool did not start");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RegisterBenchmark("BM_Soak", BM_Soak)
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
    FailingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.failed ? 1 : 0;
}
