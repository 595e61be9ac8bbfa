// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchmarkSupport.h"
#include "Main/IntegerConversion.h"
#include "Main/MarketListReader.h"
#include "Main/PlayerTable.h"
#include "MarketListGenerator.h"
#include "platform/Windows1251.h"
#include "table/MemoryReserve.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <map>
#include <vector>

namespace {

// Bytes handed out by malloc, the large blocks that it maps separately included.
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Resident megabytes, now or at their peak since the last resetPeak(): from /proc/self/status.
double residentMegabytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(strlen(field))).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

void load(const QString &path, PlayerTable &table)
{
    MarketListReader reader(path);
    reader.readHeader();
    reader.readPlayers(table);
    table.showAllPlayers();
}

// The floor of any load: the file's bytes read in blocks and their line feeds counted.
qint64 countLineFeeds(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        qFatal("cannot open %s", qPrintable(path));
    std::vector<char> block(size_t(1) << 20);
    qint64 lineFeeds = 0;
    for (qint64 got; (got = file.read(block.data(), qint64(block.size()))) > 0;)
        lineFeeds += std::count(block.data(), block.data() + got, '\n');
    return lineFeeds;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each load is timed beside the floor on the same file, just before it, so that the ratio of
// the two holds on any machine and under any load of it.
void BM_Load(benchmark::State &state, MarketListShape shape)
{
    const int players = int(state.range(0));
    const QString path = generatedListPath(players, shape);
    double floorSeconds = 0;
    double loadSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(countLineFeeds(path));
        floorSeconds += secondsSince(start);
        start = std::chrono::steady_clock::now();
        {
            PlayerTable table;
            load(path, table);
            benchmark::DoNotOptimize(table.ViewIdx.data());
        }
        const double seconds = secondsSince(start);
        loadSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["floor_ms"] = floorSeconds * 1000 / double(state.iterations());
    state.counters["floor_ratio"] = loadSeconds / floorSeconds;
    // What the timed loads freed goes back to the system first, so the peak is this load's.
    malloc_trim(0);
    const size_t before = heapInUse();
    state.counters["rss_before_MB"] = residentMegabytes("VmRSS:");
    resetPeak();
    {
        auto table = std::make_unique<PlayerTable>();
        load(path, *table);
        state.counters["bytes_per_player"] = double(heapInUse() - before) / players;
        // The most memory the process held at once during the load, the table it leaves included.
        state.counters["peak_MB"] = residentMegabytes("VmHWM:");
    }
    state.counters["players/s"] =
        benchmark::Counter(double(players), benchmark::Counter::kIsIterationInvariantRate);
}

// The algorithm read literally: a line at a time, every field cut by walking the line anew
// into a string of its own, and each country and club compared with every one met so far.
struct LiteralTable
{
    std::vector<QString> columns[12];
    std::vector<int32_t> svScore;
    std::vector<QString> countries;
    std::vector<QString> clubs;
};

void check(std::vector<QString> &list, const QString &value)
{
    for (const QString &entry : list) {
        if (entry == value)
            return;
    }
    list.push_back(value);
}

void literalLoad(const QString &path, LiteralTable &table)
{
    static const QString letters[10] = {"у", "т", "р", "п", "н", "д", "о", "вг", "с", "ф"};
    static const int stored[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 22};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot open %s", qPrintable(path));
    const auto readLine = [&] {
        QString line = Windows1251::decode(file.readLine());
        if (line.endsWith(u'\n'))
            line.chop(1);
        if (line.endsWith(u'\r'))
            line.chop(1);
        return line;
    };
    readLine();
    readLine();
    for (;;) {
        const QString line = readLine();
        if (line == u"-999/")
            break;
        for (int c = 0; c < 11; ++c)
            table.columns[c].push_back(PlayerTable::ExtractData(line, uint8_t(stored[c])));
        QString sv;
        int32_t score = 0;
        for (int f = 12; f <= 21; ++f) {
            const QString level = PlayerTable::ExtractData(line, uint8_t(f));
            const int32_t value = toInt32(level);
            if (value > 20) {
                score += value - 20;
                sv += letters[f - 12] + level;
            }
        }
        table.columns[11].push_back(sv);
        table.svScore.push_back(score);
        check(table.countries, table.columns[1].back());
        check(table.clubs, table.columns[2].back());
    }
}

void BM_LiteralLoad(benchmark::State &state)
{
    const int players = int(state.range(0));
    const QString path = generatedListPath(players);
    for (auto _ : state) {
        LiteralTable table;
        literalLoad(path, table);
        benchmark::DoNotOptimize(table.svScore.data());
    }
    state.counters["players/s"] =
        benchmark::Counter(double(players), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

// With --large, a list of 3 000 000 players (300 MB of temporary files) shows that the costs
// grow linearly; it is left out by default.
int main(int argc, char **argv)
{
    // Malloc as the program sets it up, so that its loads are measured as they run there.
    MemoryReserve::setUpMalloc();
    const bool large = takeLargeOption(argc, argv);
    std::vector<int> sizes = {10000, 100000, 1000000};
    if (large)
        sizes.push_back(3000000);
    for (const int players : sizes)
        benchmark::RegisterBenchmark("BM_Load", BM_Load, MarketListShape::Usual)
            ->Arg(players)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    // Every player a club of its own: the clubs then cost as much as the names do.
    benchmark::RegisterBenchmark("BM_LoadDistinctClubs", BM_Load, MarketListShape::DistinctClubs)
        ->Arg(1000000)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    // The literal reading compares each country and club with all before: quadratic in effect,
    // so it runs at the smaller sizes only.
    for (const int players : {10000, 100000})
        benchmark::RegisterBenchmark("BM_LiteralLoad", BM_LiteralLoad)
            ->Arg(players)
            ->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *players : {"10000", "100000"})
        reporter.printRatio(std::string("BM_LiteralLoad/") + players,
                            std::string("BM_Load/") + players + "/manual_time");
    reporter.printRatio("BM_LoadDistinctClubs/1000000/manual_time", "BM_Load/1000000/manual_time");
    for (const char *counter : {"bytes_per_player", "peak_MB"})
        reporter.printCounterRatio("BM_Load/1000000/manual_time",
                                   "BM_LoadDistinctClubs/1000000/manual_time", counter);
    benchmark::Shutdown();
    return 0;
}
