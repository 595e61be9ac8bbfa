#include "BenchmarkSupport.h"
#include "IntegerConversion.h"
#include "MarketListGenerator.h"
#include "MarketListReader.h"
#include "PlayerTable.h"
#include "Windows1251.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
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

void BM_Load(benchmark::State &state)
{
    const int players = int(state.range(0));
    const QString path = generatedListPath(players);
    for (auto _ : state) {
        PlayerTable table;
        load(path, table);
        benchmark::DoNotOptimize(table.ViewIdx.data());
    }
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

// Remembers each benchmark's time, so the baseline can be printed as a ratio at the end.
} // namespace

// With --large, a list of 3 000 000 players (300 MB of temporary files) shows that the costs
// grow linearly; it is left out by default.
int main(int argc, char **argv)
{
    const bool large = takeLargeOption(argc, argv);
    std::vector<int> sizes = {10000, 100000, 1000000};
    if (large)
        sizes.push_back(3000000);
    for (const int players : sizes)
        benchmark::RegisterBenchmark("BM_Load", BM_Load)
            ->Arg(players)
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
                            std::string("BM_Load/") + players);
    benchmark::Shutdown();
    return 0;
}
