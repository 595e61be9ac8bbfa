// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchmarkSupport.h"
#include "Main/ExcelExportCalls.h"
#include "Main/MarketListReader.h"
#include "Main/PlayerGridModel.h"
#include "MarketListGenerator.h"
#include "PlayerFixture.h"
#include "automation/WorkbookAutomation.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

// Takes the written workbook instead of a spreadsheet program, and throws it away.
struct DiscardingProgram final : SpreadsheetProgram
{
    bool isRegistered() override { return true; }
    bool open(const QString &path, std::function<void()>) override { return QFile::remove(path); }
};

// Counts the late-bound calls on their way to the objects they are meant for.
class CountingObject final : public AutomationObject
{
public:
    CountingObject(std::unique_ptr<AutomationObject> inner, int &calls)
        : m_inner(std::move(inner))
        , m_calls(calls)
    {}

    std::unique_ptr<AutomationObject> call(std::u16string_view member, InvokeKind kind,
                                           std::span<const Argument> arguments) override
    {
        ++m_calls;
        std::vector<Argument> unwrapped(arguments.begin(), arguments.end());
        for (Argument &argument : unwrapped) {
            if (auto *ref = std::get_if<ObjectRef>(&argument))
                ref->object = static_cast<CountingObject *>(ref->object)->m_inner.get();
        }
        auto result = m_inner->call(member, kind, unwrapped);
        return result ? std::make_unique<CountingObject>(std::move(result), m_calls) : nullptr;
    }

private:
    std::unique_ptr<AutomationObject> m_inner;
    int &m_calls;
};

class CountingAutomation final : public AutomationBackend
{
public:
    CountingAutomation(AutomationBackend &inner, int &calls)
        : m_inner(inner)
        , m_calls(calls)
    {}

    bool isInstalled(std::u16string_view progId) override { return m_inner.isInstalled(progId); }
    std::unique_ptr<AutomationObject> create(std::u16string_view progId) override
    {
        return std::make_unique<CountingObject>(m_inner.create(progId), m_calls);
    }

private:
    AutomationBackend &m_inner;
    int &m_calls;
};

// The process's resident memory now and at its peak, in megabytes, as the kernel counts it.
double statusMegabytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// From here on the peak counts again from the memory held now.
void restartPeak()
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        qFatal("cannot reset the peak resident memory");
}

} // namespace

// A generated list of that many players read from its file, with a grid over its whole view,
// and the process's resident memory once it is loaded.
struct LoadedList
{
    explicit LoadedList(int players)
    {
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        const QString path = temp.filePath(QStringLiteral("list.mkl"));
        const QString error = writeMarketList(path, players, 1);
        if (!error.isEmpty())
            qFatal("cannot write %s: %s", qPrintable(path), qPrintable(error));
        restartPeak();
        before = statusMegabytes("VmRSS:");
        {
            MarketListReader reader(path);
            reader.readHeader();
            reader.readPlayers(table);
        }
        table.showAllPlayers();
        grid.setView(table.ViewIdx);
        QFile::remove(path);
        restartPeak();
        loaded = statusMegabytes("VmRSS:");
    }

    int32_t rows() const { return int32_t(table.ViewIdx.size() + 1); }
    QString cellText(int column, int row) const { return grid.cellText(column, row); }

    QTemporaryDir temp;
    PlayerTable table;
    PlayerGridModel grid{table};
    double before = 0;
    double loaded = 0;
};

// The list's whole view exported: the time, and the export's peak memory against the memory of
// the loaded list alone.
static void BM_ExportLoadedList(benchmark::State &state)
{
    LoadedList list(int(state.range(0)));
    const auto cellText = [&list](int column, int row) { return list.cellText(column, row); };
    WorkbookAutomation workbook(std::make_unique<DiscardingProgram>());
    for (auto _ : state)
        exportToExcel(
            workbook, list.rows(), PlayerGridModel::ColumnCount, cellText, [](int32_t, int32_t) {},
            [] {});
    const double peak = statusMegabytes("VmHWM:");
    state.counters["before_load_MB"] = list.before;
    state.counters["loaded_list_MB"] = list.loaded;
    state.counters["export_peak_MB"] = peak;
    state.counters["peak_over_list"] = peak / list.loaded;
}

// The floor of an export: the same view's texts read from the grid as the export reads them,
// window by window into UTF-8, and nothing written.
static void BM_ReadViewTexts(benchmark::State &state)
{
    LoadedList list(int(state.range(0)));
    const auto cellText = [&list](int column, int row) { return list.cellText(column, row); };
    for (auto _ : state) {
        const TextArray texts = streamedGridTexts(list.rows(), PlayerGridModel::ColumnCount,
                                                  cellText, [](int32_t, int32_t) {});
        std::size_t bytes = 0;
        for (int32_t r = 1; r <= texts.rows(); ++r)
            bytes += texts.at(r, 1).size();
        benchmark::DoNotOptimize(bytes);
    }
}

// Players whose names and clubs are as long as a cell holds: control characters, which the
// workbook writes as seven bytes each, or Cyrillic letters, two bytes each in UTF-8. The peak
// memory of the export against the memory of the filled list alone.
static void BM_ExportLongCells(benchmark::State &state)
{
    QTemporaryDir temp;
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const bool controls = state.range(1) == 0;
    QString text(32767, QChar(u'я'));
    if (controls) {
        // All but the line feed, which ends a record line.
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = QChar(char16_t(i % 31 == 9 ? 31 : 1 + i % 31));
    }
    restartPeak();
    const double before = statusMegabytes("VmRSS:");
    PlayerTable table;
    Player player;
    // Each text of its own, so that the table holds every one of them.
    for (int i = 0; i < int(state.range(0)); ++i) {
        const QString number = QString::number(i);
        player.name = number + text.mid(number.size());
        player.club = text.mid(number.size()) + number;
        addPlayer(table, player);
    }
    table.showAllPlayers();
    PlayerGridModel grid(table);
    grid.setView(table.ViewIdx);
    restartPeak();
    const double loaded = statusMegabytes("VmRSS:");

    const auto cellText = [&grid](int column, int row) { return grid.cellText(column, row); };
    WorkbookAutomation workbook(std::make_unique<DiscardingProgram>());
    for (auto _ : state)
        exportToExcel(
            workbook, int32_t(table.ViewIdx.size() + 1), PlayerGridModel::ColumnCount, cellText,
            [](int32_t, int32_t) {}, [] {});
    const double peak = statusMegabytes("VmHWM:");
    state.counters["before_load_MB"] = before;
    state.counters["loaded_list_MB"] = loaded;
    state.counters["export_peak_MB"] = peak;
    state.counters["peak_over_list"] = peak / loaded;
}

// A view of that many players through the workbook back end, written to a real file.
static void BM_ExportToWorkbook(benchmark::State &state)
{
    QTemporaryDir temp;
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    PlayerTable table;
    addPlayers(table, int(state.range(0)));
    PlayerGridModel grid(table);
    grid.setView(table.ViewIdx);
    const auto cellText = [&grid](int column, int row) { return grid.cellText(column, row); };

    WorkbookAutomation workbook(std::make_unique<DiscardingProgram>());
    int calls = 0;
    CountingAutomation automation(workbook, calls);
    for (auto _ : state)
        exportToExcel(
            automation, int32_t(table.ViewIdx.size() + 1), PlayerGridModel::ColumnCount, cellText,
            [](int32_t, int32_t) {}, [] {});
    state.counters["calls"] = double(calls) / double(state.iterations());
}

// A full worksheet is 1 048 575 players below the header; the ratio of its export to the floor
// is printed at the end.
int main(int argc, char **argv)
{
    constexpr int FullSheet = 1048575;
    // Its CPU time is the process's, the compressing threads' included.
    benchmark::RegisterBenchmark("BM_ExportLoadedList", BM_ExportLoadedList)
        ->Arg(FullSheet)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_ReadViewTexts", BM_ReadViewTexts)
        ->Arg(FullSheet)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // 5 000 players of two such cells: 650 MB of list, 2.3 GB of sheet XML with control
    // characters, 650 MB with letters.
    benchmark::RegisterBenchmark("BM_ExportLongCells", BM_ExportLongCells)
        ->Args({5000, 0})
        ->Args({5000, 1})
        ->ArgNames({"players", "letters"})
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_ExportToWorkbook", BM_ExportToWorkbook)
        ->Arg(1000)
        ->Arg(100000)
        ->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::string sheet = "/";
    sheet += std::to_string(FullSheet);
    sheet += "/iterations:1/";
    reporter.printRatio("BM_ExportLoadedList" + sheet + "process_time/real_time",
                        "BM_ReadViewTexts" + sheet + "real_time");
    benchmark::Shutdown();
    return 0;
}
