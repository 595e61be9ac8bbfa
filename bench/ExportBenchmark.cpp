#include "ExcelExportCalls.h"
#include "MarketListGenerator.h"
#include "MarketListReader.h"
#include "PlayerFixture.h"
#include "PlayerGridModel.h"
#include "WorkbookAutomation.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

// Takes the written workbook instead of a spreadsheet program, and throws it away.
struct DiscardingProgram final : SpreadsheetProgram
{
    bool isRegistered() override { return true; }
    QString open(const QString &path) override
    {
        return QFile::remove(path) ? QString() : QStringLiteral("not written");
    }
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

// A list of that many players read from its file, and then its whole view exported: the
// export's peak memory against the memory of the loaded list alone.
static void BM_ExportLoadedList(benchmark::State &state)
{
    QTemporaryDir temp;
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const QString path = temp.filePath(QStringLiteral("list.mkl"));
    const QString error = writeMarketList(path, state.range(0), 1);
    if (!error.isEmpty())
        qFatal("cannot write %s: %s", qPrintable(path), qPrintable(error));

    restartPeak();
    const double before = statusMegabytes("VmRSS:");
    PlayerTable table;
    {
        MarketListReader reader(path);
        reader.readHeader();
        reader.readPlayers(table);
    }
    table.showAllPlayers();
    PlayerGridModel grid(table);
    grid.setView(table.ViewIdx);
    QFile::remove(path);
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
BENCHMARK(BM_ExportLoadedList)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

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
BENCHMARK(BM_ExportToWorkbook)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
