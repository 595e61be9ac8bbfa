// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchmarkSupport.h"
#include "Main/ColumnSort.h"
#include "Main/IntegerConversion.h"
#include "Main/Main.h"
#include "Main/MarketListReader.h"
#include "Main/PlayerTable.h"
#include "Main/SalaryPriceFilter.h"
#include "Main/SearchFilter.h"
#include "table/ParallelPass.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <cstring>
#include <map>
#include <memory>

namespace {

void load(PlayerTable &table, int players, MarketListShape shape = MarketListShape::Usual)
{
    MarketListReader reader(generatedListPath(players, shape));
    reader.readHeader();
    reader.readPlayers(table);
    table.showAllPlayers();
}

// One generated market per size and shape, read once for all benchmarks of the run.
PlayerTable &market(int players, MarketListShape shape = MarketListShape::Usual)
{
    static std::map<std::pair<int, MarketListShape>, std::unique_ptr<PlayerTable>> markets;
    std::unique_ptr<PlayerTable> &table = markets[{players, shape}];
    if (!table) {
        table = std::make_unique<PlayerTable>();
        load(*table, players, shape);
    }
    return *table;
}

// The sort as first written: a selection sort that converts a key at every comparison and
// removes the chosen entry from the rest of the view, the baseline of the fast sort.
void selectionSortByNumber(PlayerTable &table, const TextColumn &column, bool ascending)
{
    QStringList keys;
    keys.reserve(column.size());
    for (qsizetype p = 0; p < column.size(); ++p)
        keys.append(column[p].toString());
    table.FoundIdx.clear();
    const qsizetype n = table.ViewIdx.size();
    for (qsizetype pass = 0; pass < n; ++pass) {
        qsizetype best = 0;
        int32_t bestKey = toInt32(keys[table.ViewIdx[0]]);
        for (qsizetype j = 0; j < table.ViewIdx.size(); ++j) {
            const int32_t key = toInt32(keys[table.ViewIdx[j]]);
            if (ascending ? key < bestKey : key > bestKey) {
                best = j;
                bestKey = toInt32(keys[table.ViewIdx[j]]);
            }
        }
        table.FoundIdx.append(table.ViewIdx[best]);
        table.ViewIdx.remove(best);
    }
    table.ViewIdx = table.FoundIdx;
}

void BM_Search(benchmark::State &state)
{
    PlayerTable &table = market(int(state.range(0)));
    SearchTexts texts;
    texts.AgeMin = QStringLiteral("20");
    texts.AgeMax = QStringLiteral("30");
    texts.TalentMin = QStringLiteral("40");
    texts.PriceMax = QStringLiteral("30000");
    for (auto _ : state)
        searchPlayers(table, texts, false);
    state.counters["view"] = double(table.ViewIdx.size());
    table.showAllPlayers();
}

// The view a sort starts from: all players in file order, or sorted by club first, so that
// the keys come in an order that has nothing to do with the players' indices.
void startView(PlayerTable &table, int viewKind)
{
    table.showAllPlayers();
    if (viewKind == 1)
        sortView(table, 5, false);
}

// Sorts by a column in ascending order from the same view every time; the first run reports
// the memory the sort adds at its peak.
void BM_Sort(benchmark::State &state)
{
    const int column = int(state.range(0));
    PlayerTable &table = market(int(state.range(1)));
    const int viewKind = int(state.range(2));
    startView(table, viewKind);
    {
        const PeakMemory memory;
        sortView(table, column, true);
        state.counters["sort_extra_MB"] = memory.extraMegabytes();
    }
    for (auto _ : state) {
        state.PauseTiming();
        startView(table, viewKind);
        state.ResumeTiming();
        sortView(table, column, true);
    }
    state.counters["view"] = double(table.ViewIdx.size());
    table.showAllPlayers();
}

// The sort by name where every name starts with the same 20 code units.
void BM_SortLongSharedNames(benchmark::State &state)
{
    PlayerTable &table = market(int(state.range(0)), MarketListShape::LongSharedNames);
    for (auto _ : state) {
        state.PauseTiming();
        table.showAllPlayers();
        state.ResumeTiming();
        sortView(table, 2, true);
    }
    table.showAllPlayers();
}

// The first sort by name after a load, which ranks the distinct names that later sorts reuse:
// the column is put back as the load left it before each sort.
void BM_FirstSortByName(benchmark::State &state, MarketListShape shape)
{
    PlayerTable table;
    load(table, int(state.range(0)), shape);
    const TextColumn loaded = table.NameArr;
    for (auto _ : state) {
        state.PauseTiming();
        table.NameArr = loaded;
        table.showAllPlayers();
        state.ResumeTiming();
        sortView(table, 2, true);
    }
}

void BM_SelectionSortByPrice(benchmark::State &state)
{
    PlayerTable &table = market(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        table.showAllPlayers();
        state.ResumeTiming();
        selectionSortByNumber(table, table.PriceArr, true);
    }
    table.showAllPlayers();
}

void BM_SalaryFilter(benchmark::State &state)
{
    PlayerTable &table = market(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        table.showAllPlayers();
        state.ResumeTiming();
        filterSalaryToPrice(table, 3);
    }
    state.counters["view"] = double(table.ViewIdx.size());
    table.showAllPlayers();
}

// FindDataOut on a shown window and the layout and painting it sets off, changing between all
// players and a search result, so that every refill changes the number of rows. Unpainted, the
// painting runs untimed between the refills: what is left is the model's reset and the current
// cell in Qt's table and row header.
void BM_GridRefill(benchmark::State &state, bool painted)
{
    TFormMercat form;
    load(form.table(), int(state.range(0)));
    form.show();
    QApplication::processEvents();
    PlayerTable &table = form.table();
    const QList<int32_t> all = table.ViewIdx;
    searchPlayers(table, SearchTexts{.AgeMin = QStringLiteral("25")}, false);
    const QList<int32_t> found = table.ViewIdx;
    bool showAll = false;
    for (auto _ : state) {
        table.ViewIdx = showAll ? all : found;
        showAll = !showAll;
        form.FindDataOut();
        if (!painted)
            state.PauseTiming();
        QApplication::processEvents();
        if (!painted)
            state.ResumeTiming();
    }
}

// A repaint of the whole grid paints its visible cells only, whatever the number of rows. The
// cells are the viewport's: a repaint of the grid itself paints no more than its frame.
void BM_GridRepaint(benchmark::State &state)
{
    TFormMercat form;
    load(form.table(), int(state.range(0)));
    form.FindDataOut();
    form.show();
    QApplication::processEvents();
    auto *grid = form.findChild<QAbstractScrollArea *>(QStringLiteral("StringGrid1"));
    for (auto _ : state)
        grid->viewport()->repaint();
}

void registerBenchmarks(const std::vector<int> &sizes)
{
    for (const int players : sizes) {
        benchmark::RegisterBenchmark("BM_Search", BM_Search)
            ->Arg(players)
            ->Unit(benchmark::kMillisecond);
        for (int viewKind = 0; viewKind < 2; ++viewKind) {
            for (int column = 0; column < 14; ++column)
                benchmark::RegisterBenchmark("BM_Sort", BM_Sort)
                    ->Args({column, players, viewKind})
                    ->ArgNames({"column", "players", "by_club_first"})
                    ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark("BM_SortLongSharedNames", BM_SortLongSharedNames)
            ->Args({players})
            ->ArgNames({"players"})
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_FirstSortByName", BM_FirstSortByName,
                                     MarketListShape::Usual)
            ->Args({players})
            ->ArgNames({"players"})
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_FirstSortByLongSharedNames", BM_FirstSortByName,
                                     MarketListShape::LongSharedNames)
            ->Args({players})
            ->ArgNames({"players"})
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_SalaryFilter", BM_SalaryFilter)
            ->Arg(players)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_GridRefill", BM_GridRefill, true)
            ->Arg(players)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_GridReset", BM_GridRefill, false)
            ->Arg(players)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_GridRepaint", BM_GridRepaint)
            ->Arg(players)
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The grid benchmarks need a window system; without a display they draw off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool large = takeLargeOption(argc, argv);
    QApplication app(argc, argv);
    // Qt's pool as the program keeps it: Qt paints tall gradients on its threads.
    if (!startQtThreadPool(QtPoolThreads))
        qFatal("Qt's thread pool did not start");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // The literal selection sort is quadratic: it is compared with the fast one on small lists.
    for (const int players : {10'000, 30'000}) {
        benchmark::RegisterBenchmark("BM_SelectionSortByPrice", BM_SelectionSortByPrice)
            ->Arg(players)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_Sort", BM_Sort)
            ->Args({11, players, 0})
            ->ArgNames({"column", "players", "by_club_first"})
            ->Unit(benchmark::kMillisecond);
    }
    registerBenchmarks({100'000, 1'000'000});
    if (large)
        registerBenchmarks({3'000'000});

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *players : {"10000", "30000"})
        reporter.printRatio(std::string("BM_SelectionSortByPrice/") + players,
                            std::string("BM_Sort/column:11/players:") + players +
                                "/by_club_first:0");
    for (const char *players : {"100000", "1000000", "3000000"}) {
        reporter.printRatio(std::string("BM_SortLongSharedNames/players:") + players,
                            std::string("BM_Sort/column:2/players:") + players +
                                "/by_club_first:0");
        reporter.printRatio(std::string("BM_FirstSortByLongSharedNames/players:") + players,
                            std::string("BM_FirstSortByName/players:") + players);
    }
    benchmark::Shutdown();
    return 0;
}
