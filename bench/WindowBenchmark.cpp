// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchmarkSupport.h"
#include "Main/Main.h"
#include "Main/PlayerGrid.h"
#include "table/MemoryReserve.h"
#include "table/ParallelPass.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <memory>

// The main window as the user meets it: a generated list opened through the open command, then
// a key press, the events it sets off and a forced repaint of the grid, timed together, so that
// the model reset, the header, the status panels and the scroll bar are paid for too.

namespace {

// One shown window with a loaded list at a time: at three million players it holds a lot. It
// goes before the application object does.
std::unique_ptr<TFormMercat> form;

TFormMercat &window(int players, MarketListShape shape = MarketListShape::Usual)
{
    static std::pair<int, MarketListShape> loaded = {-1, MarketListShape::Usual};
    if (!form || loaded != std::pair(players, shape)) {
        form.reset();
        form = std::make_unique<TFormMercat>();
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qFatal("the window is not shown");
        form->runCommand([&] { form->openMarketList(generatedListPath(players, shape)); });
        loaded = {players, shape};
    }
    // Every benchmark starts from all players in file order.
    form->ToolButtonClearClick();
    QApplication::processEvents();
    return *form;
}

// A key press as the user makes it, and the grid painted with its outcome.
void press(TFormMercat &form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(&form, key, modifiers);
    QApplication::processEvents();
    form.grid()->repaint();
}

// F5 on one column, again and again: the view alternates between the two directions.
void BM_WindowSort(benchmark::State &state)
{
    TFormMercat &form = window(int(state.range(1)));
    form.grid()->setCurrentCell(int(state.range(0)), 1);
    {
        const PeakMemory memory;
        press(form, Qt::Key_F5);
        state.counters["sort_extra_MB"] = memory.extraMegabytes();
    }
    for (auto _ : state)
        press(form, Qt::Key_F5);
    state.counters["view"] = double(form.table().ViewIdx.size());
}

// F5 on one column from a view in another column's order, as after a sort by club (by name for
// the club column): the first sort of a column, which cannot reuse the order the view has.
void BM_WindowSortFromOther(benchmark::State &state)
{
    constexpr int NameColumn = 2;
    constexpr int ClubColumn = 5;
    TFormMercat &form = window(int(state.range(1)));
    const int column = int(state.range(0));
    const int other = column == ClubColumn ? NameColumn : ClubColumn;
    for (auto _ : state) {
        state.PauseTiming();
        form.grid()->setCurrentCell(other, 1);
        press(form, Qt::Key_F5);
        form.grid()->setCurrentCell(column, 1);
        state.ResumeTiming();
        press(form, Qt::Key_F5);
    }
    state.counters["view"] = double(form.table().ViewIdx.size());
}

// F7 with the criteria at their start values: every player whose "Тур" lies in 0..30.
void BM_WindowSearch(benchmark::State &state)
{
    TFormMercat &form = window(int(state.range(0)));
    for (auto _ : state)
        press(form, Qt::Key_F7);
    state.counters["view"] = double(form.table().ViewIdx.size());
}

// F2 on a sorted search result: the criteria back to their start values, every player shown.
void BM_WindowClear(benchmark::State &state)
{
    TFormMercat &form = window(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        form.findChild<QSpinBox *>(QStringLiteral("SpinEditAgeMin"))->setValue(25);
        press(form, Qt::Key_F7);
        press(form, Qt::Key_F5);
        state.ResumeTiming();
        press(form, Qt::Key_F2);
    }
    state.counters["view"] = double(form.table().ViewIdx.size());
}

// Ctrl+Shift+F5 on the view of all players, set afresh before each press.
void BM_WindowSalaryFilter(benchmark::State &state)
{
    TFormMercat &form = window(int(state.range(0)));
    form.findChild<QSpinBox *>(QStringLiteral("SpinEdit1"))->setValue(3);
    for (auto _ : state) {
        state.PauseTiming();
        form.ToolButtonClearClick();
        QApplication::processEvents();
        state.ResumeTiming();
        press(form, Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
    }
    state.counters["view"] = double(form.table().ViewIdx.size());
}

// A clock tick while the window is idle, with line 2 of the file in its status panel: a short
// line, the floor, and one of a megabyte, which must cost no more.
void BM_ClockTick(benchmark::State &state)
{
    static QTemporaryDir dir;
    const qsizetype length = state.range(0);
    const QString path = dir.filePath(QStringLiteral("line%1.mkl").arg(length));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write("T\n" + QByteArray(length, 'x') +
               "\n1/a/b/c/d/1/1/1/1/1/1/1/1/1/1/1/1/1/1/1/1/1/1\n-999/\n");
    file.close();
    TFormMercat tickForm;
    tickForm.show();
    if (!QTest::qWaitForWindowExposed(&tickForm))
        qFatal("the window is not shown");
    tickForm.runCommand([&] { tickForm.openMarketList(path); });
    QApplication::processEvents();
    // The tick's repaint, forced: offscreen nothing else would paint the bar.
    for (auto _ : state) {
        tickForm.Timer1Timer();
        QApplication::processEvents();
        tickForm.statusBar()->repaint();
    }
}

// The window with the list loaded, whose F3 opens the same list again.
TFormMercat &windowReopening(int players, MarketListShape shape)
{
    TFormMercat &form = window(players, shape);
    const QString path = generatedListPath(players, shape);
    form.askMarketListFile = [path](QWidget *) { return path; };
    return form;
}

// The club box opened with the mouse and shown, timed; closed again untimed.
void openClubBox(benchmark::State &state, QComboBox *box)
{
    box->showPopup();
    QApplication::processEvents();
    box->view()->window()->repaint();
    state.PauseTiming();
    box->hidePopup();
    QApplication::processEvents();
    state.ResumeTiming();
}

// The open command on a list, from the key press to the repainted grid with its boxes filled.
// The boxes put their items in order on threads of their own once the list is shown; each
// press waits, untimed, until they are done, as a user does who opens one list at a time.
void BM_WindowLoad(benchmark::State &state, MarketListShape shape)
{
    TFormMercat &form = windowReopening(int(state.range(0)), shape);
    for (auto _ : state) {
        press(form, Qt::Key_F3);
        state.PauseTiming();
        form.table();
        state.ResumeTiming();
    }
    state.counters["view"] = double(form.table().ViewIdx.size());
}

// The open command and, at once, the club box opened: the box waits for the rest of its items'
// order.
void BM_WindowLoadThenOpenClubBox(benchmark::State &state, MarketListShape shape)
{
    TFormMercat &form = windowReopening(int(state.range(0)), shape);
    auto *box = form.findChild<QComboBox *>(QStringLiteral("ComboBoxClub"));
    for (auto _ : state) {
        press(form, Qt::Key_F3);
        openClubBox(state, box);
    }
    state.counters["items"] = double(box->count());
}

void BM_WindowOpenClubBox(benchmark::State &state, MarketListShape shape)
{
    TFormMercat &form = window(int(state.range(0)), shape);
    auto *box = form.findChild<QComboBox *>(QStringLiteral("ComboBoxClub"));
    for (auto _ : state)
        openClubBox(state, box);
    state.counters["items"] = double(box->count());
}

// The program with a loaded list as the user ends it: F10, until its process is gone. The
// process is this program, started again with --exit-child and the list; it says "ready" once
// the list is shown and takes F10 at the next line of its input.
void BM_WindowExit(benchmark::State &state, MarketListShape shape, const char *program)
{
    const QString path = generatedListPath(int(state.range(0)), shape);
    for (auto _ : state) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QString::fromLocal8Bit(program), {QStringLiteral("--exit-child"), path});
        while (!child.canReadLine() && child.waitForReadyRead(-1)) {
        }
        if (child.readLine().trimmed() != "ready")
            qFatal("the window with the list did not start");
        QElapsedTimer exit;
        exit.start();
        child.write("\n");
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            qFatal("the program did not end by F10");
        state.SetIterationTime(double(exit.nsecsElapsed()) / 1e9);
    }
}

// The window of --exit-child, ended as the program ends: F10, the event loop left, the window
// gone with the end of main. The list is shown sorted by name, as after the user's first sort.
int runExitChild(QApplication &app, const QString &path)
{
    TFormMercat form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        qFatal("the window is not shown");
    form.runCommand([&] { form.openMarketList(path); });
    form.grid()->setCurrentCell(2, 1);
    press(form, Qt::Key_F5);
    std::printf("ready\n");
    std::fflush(stdout);
    std::getchar();
    QTimer::singleShot(0, &form, [&form] { QTest::keyClick(&form, Qt::Key_F10); });
    return app.exec();
}

void registerBenchmarks(int players, const char *program)
{
    for (int column = 0; column < 14; ++column)
        benchmark::RegisterBenchmark("BM_WindowSort", BM_WindowSort)
            ->Args({column, players})
            ->ArgNames({"column", "players"})
            ->Unit(benchmark::kMillisecond);
    for (int column = 0; column < 14; ++column)
        benchmark::RegisterBenchmark("BM_WindowSortFromOther", BM_WindowSortFromOther)
            ->Args({column, players})
            ->ArgNames({"column", "players"})
            ->Unit(benchmark::kMillisecond);
    using Run = void (*)(benchmark::State &);
    for (const auto &[name, run] :
         {std::pair<const char *, Run>("BM_WindowSearch", BM_WindowSearch),
          std::pair<const char *, Run>("BM_WindowSalaryFilter", BM_WindowSalaryFilter),
          std::pair<const char *, Run>("BM_WindowClear", BM_WindowClear)}) {
        benchmark::RegisterBenchmark(name, run)
            ->Arg(players)
            ->ArgNames({"players"})
            ->Unit(benchmark::kMillisecond);
    }
    for (const auto &[name, shape] :
         {std::pair("BM_WindowLoad", MarketListShape::Usual),
          std::pair("BM_WindowLoadDistinctClubs", MarketListShape::DistinctClubs)}) {
        benchmark::RegisterBenchmark(name, BM_WindowLoad, shape)
            ->Arg(players)
            ->ArgNames({"players"})
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
    }
    for (const auto &[name, shape] :
         {std::pair("BM_WindowExit", MarketListShape::Usual),
          std::pair("BM_WindowExitDistinctClubs", MarketListShape::DistinctClubs)}) {
        benchmark::RegisterBenchmark(name, BM_WindowExit, shape, program)
            ->Arg(players)
            ->ArgNames({"players"})
            ->Iterations(3)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_WindowLoadThenOpenDistinctClubBox",
                                 BM_WindowLoadThenOpenClubBox, MarketListShape::DistinctClubs)
        ->Arg(players)
        ->ArgNames({"players"})
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    for (const auto &[name, shape] :
         {std::pair("BM_WindowOpenClubBox", MarketListShape::Usual),
          std::pair("BM_WindowOpenDistinctClubBox", MarketListShape::DistinctClubs)}) {
        benchmark::RegisterBenchmark(name, BM_WindowOpenClubBox, shape)
            ->Arg(players)
            ->ArgNames({"players"})
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Malloc as the program sets it up, so that its loads are measured as they run there.
    MemoryReserve::setUpMalloc();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::strcmp(argv[1], "--exit-child") == 0) {
        int childArgc = 1;
        QApplication app(childArgc, argv);
        return runExitChild(app, QString::fromLocal8Bit(argv[2]));
    }
    const bool large = takeLargeOption(argc, argv);
    QApplication app(argc, argv);
    // Qt's pool as the program keeps it: Qt paints tall gradients on its threads.
    if (!startQtThreadPool(QtPoolThreads))
        qFatal("Qt's thread pool did not start");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RegisterBenchmark("BM_ClockTick", BM_ClockTick)
        ->Arg(20)
        ->Arg((1 << 20) - 16)
        ->Unit(benchmark::kMicrosecond);
    registerBenchmarks(1'000'000, argv[0]);
    if (large)
        registerBenchmarks(3'000'000, argv[0]);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    form.reset();
    return 0;
}
