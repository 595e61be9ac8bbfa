#include "ColumnSort.h"
#include "IntegerConversion.h"
#include "Main.h"
#include "PlayerTable.h"
#include "SalaryPriceFilter.h"
#include "SearchFilter.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

// Players of a made-up market, the same for every run: few positions and countries, some
// hundreds of clubs, names that rarely repeat, numbers spread over their game ranges.
void makeMarket(PlayerTable &table, int players)
{
    const QStringList positions = {"ВР", "ЛЗ", "ЦЗ", "ПЗ", "ЛП", "ЦП", "ПП", "ЛФ", "ЦФ", "ПФ"};
    const QStringList countries = {"Россия", "Бразилия", "Англия",   "Испания", "Италия",
                                   "Чехия",  "Украина",  "Германия", "Франция", "Аргентина",
                                   "Япония", "США",      "ЮАР",      "Нигерия", "Польша"};
    const QStringList first = {"Иван",  "Пётр",  "Олег",  "Андрей", "Борис", "Вадим", "Юрий",
                               "Павел", "Роман", "Семён", "Тимур",  "Фёдор", "Глеб",  "Денис"};
    const QStringList last = {"Петров", "Иванов", "Сидоров", "Кузнецов", "Смирнов", "Попов",
                              "Волков", "Зайцев", "Морозов", "Соколов",  "Лебедев", "Козлов"};
    QRandomGenerator random(2024);
    const auto number = [&](int low, int high) {
        return QString::number(random.bounded(low, high + 1));
    };
    table = PlayerTable();
    for (int i = 0; i < players; ++i) {
        table.SetAddArray();
        table.NameArr.setLast(first[random.bounded(first.size())] + u' ' +
                              last[random.bounded(last.size())] + u' ' + number(1, 999));
        table.CountryArr.setLast(countries[random.bounded(countries.size())]);
        table.ClubArr.setLast(QStringLiteral("Клуб %1").arg(random.bounded(600)));
        table.PosArr.setLast(positions[random.bounded(positions.size())]);
        table.AgeArr.setLast(number(16, 40));
        table.TalentArr.setLast(number(1, 100));
        table.ZPArr.setLast(number(1, 500));
        table.PowerArr.setLast(number(1, 100));
        table.HealthArr.setLast(number(50, 100));
        table.PriceArr.setLast(number(10, 50000));
        const int level = random.bounded(15, 31);
        table.SVArr.setLast(level > 20 ? QStringLiteral("у%1").arg(level) : QString());
        table.SVScore.last() = level > 20 ? level - 20 : 0;
        table.TurArr.setLast(number(0, 30));
    }
    table.showAllPlayers();
}

// One market per size, built once for all benchmarks of the run.
PlayerTable &market(int players)
{
    static std::map<int, std::unique_ptr<PlayerTable>> markets;
    std::unique_ptr<PlayerTable> &table = markets[players];
    if (!table) {
        table = std::make_unique<PlayerTable>();
        makeMarket(*table, players);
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

// Runs a command on the view of all players in file order, set afresh before each run.
template <typename Command> void fromAllPlayers(benchmark::State &state, Command command)
{
    PlayerTable &table = market(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        table.showAllPlayers();
        state.ResumeTiming();
        command(table);
    }
    state.counters["view"] = double(table.ViewIdx.size());
    table.showAllPlayers();
}

void BM_SortByPrice(benchmark::State &state)
{
    fromAllPlayers(state, [](PlayerTable &table) { sortView(table, 11, true); });
}

void BM_SortByName(benchmark::State &state)
{
    fromAllPlayers(state, [](PlayerTable &table) { sortView(table, 2, true); });
}

void BM_SelectionSortByPrice(benchmark::State &state)
{
    fromAllPlayers(state,
                   [](PlayerTable &table) { selectionSortByNumber(table, table.PriceArr, true); });
}

void BM_SalaryFilter(benchmark::State &state)
{
    fromAllPlayers(state, [](PlayerTable &table) { filterSalaryToPrice(table, 3); });
}

// FindDataOut on a shown window and the layout and painting it sets off, changing between all
// players and a search result, so that every refill changes the number of rows.
void BM_GridRefill(benchmark::State &state)
{
    TFormMercat form;
    makeMarket(form.table(), int(state.range(0)));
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
        QApplication::processEvents();
    }
}

// A repaint of the whole grid paints its visible cells only, whatever the number of rows.
void BM_GridRepaint(benchmark::State &state)
{
    TFormMercat form;
    makeMarket(form.table(), int(state.range(0)));
    form.FindDataOut();
    form.show();
    QApplication::processEvents();
    QWidget *cells = form.findChild<QWidget *>(QStringLiteral("StringGrid1"));
    for (auto _ : state)
        cells->repaint();
}

} // namespace

BENCHMARK(BM_Search)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByPrice)
    ->Arg(10'000)
    ->Arg(30'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByName)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SalaryFilter)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridRefill)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridRepaint)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectionSortByPrice)->Arg(10'000)->Arg(30'000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The grid benchmarks need a window system; without a display they draw off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
