#include "IntegerConversion.h"
#include "MarketListGenerator.h"
#include "MarketListReader.h"
#include "PlayerTable.h"
#include "Windows1251.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <sys/resource.h>
#include <vector>

namespace {

QString listPath(int players)
{
    static QTemporaryDir dir;
    static std::map<int, QString> paths;
    auto found = paths.find(players);
    if (found != paths.end())
        return found->second;
    const QString path = dir.filePath(QStringLiteral("list-%1.mkl").arg(players));
    const QString error = writeMarketList(path, players, 1);
    if (!error.isEmpty())
        qFatal("cannot write %s: %s", qPrintable(path), qPrintable(error));
    return paths[players] = path;
}

// Bytes handed out by malloc, the large blocks that it maps separately included.
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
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
    const QString path = listPath(players);
    for (auto _ : state) {
        PlayerTable table;
        load(path, table);
        benchmark::DoNotOptimize(table.ViewIdx.data());
    }
    const size_t before = heapInUse();
    {
        auto table = std::make_unique<PlayerTable>();
        load(path, *table);
        state.counters["bytes_per_player"] = double(heapInUse() - before) / players;
    }
    state.counters["peak_MB"] = peakMegabytes();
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
    const QString path = listPath(players);
    for (auto _ : state) {
        LiteralTable table;
        literalLoad(path, table);
        benchmark::DoNotOptimize(table.svScore.data());
    }
    state.counters["players/s"] =
        benchmark::Counter(double(players), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_Load)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiteralLoad)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Remembers each benchmark's time, so the baseline can be printed as a ratio at the end.
class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *players : {"10000", "100000"}) {
        // With repetitions only the aggregates are reported; compare the medians then.
        const auto time = [&](const std::string &name) {
            auto found = reporter.times.find(name);
            return found != reporter.times.end() ? found : reporter.times.find(name + "_median");
        };
        const auto fast = time(std::string("BM_Load/") + players);
        const auto literal = time(std::string("BM_LiteralLoad/") + players);
        if (fast != reporter.times.end() && literal != reporter.times.end())
            std::printf("literal reading / block reading at %s players: %.1f\n", players,
                        literal->second / fast->second);
    }
    benchmark::Shutdown();
    return 0;
}
