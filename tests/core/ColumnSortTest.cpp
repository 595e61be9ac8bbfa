// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/ColumnSort.h"

#include "Main/IntegerConversion.h"
#include "PlayerFixture.h"
#include "platform/Errors.h"

#include <QRandomGenerator>
#include <QTest>

#include <functional>

namespace {

// Every column orders these players differently from file order.
void fillRoster(PlayerTable &table)
{
    // The numbers are chosen so that sorting them as text would show: prices 1200, 900 and 15000
    // give 900, 1200, 15000 as numbers, but 1200, 15000, 900 as text.
    fillTable(table, {
                         {.pos = "ЦП",
                          .name = "Борис",
                          .country = "Россия",
                          .club = "Зенит",
                          .age = "25",
                          .talent = "60",
                          .zp = "900",
                          .power = "70",
                          .health = "95",
                          .price = "1200",
                          .abilities = {25},
                          .tur = "12"},
                         {.pos = "ВР",
                          .name = "Андрей",
                          .country = "Чехия",
                          .club = "Арсенал",
                          .age = "31",
                          .talent = "9",
                          .zp = "35",
                          .power = "100",
                          .health = "60",
                          .price = "900",
                          .abilities = {0, 0, 0, 0, 0, 0, 0, 30},
                          .tur = "5"},
                         {.pos = "ЛЗ",
                          .name = "Вадим",
                          .country = "Бразилия",
                          .club = "Сантос",
                          .age = "19",
                          .talent = "85",
                          .zp = "120",
                          .power = "9",
                          .health = "100",
                          .price = "15000",
                          .tur = "30"},
                     });
}

// The selection sort the order must match: each pass takes the first of the smallest (or
// largest) keys left and removes it from the rest.
View selectionSort(View view, const std::function<bool(int32_t, int32_t)> &less, bool ascending)
{
    // The view comes by value and is used up, so the caller's own stays as it was. The work grows
    // with the square of the length, which is why only short views are checked this way.
    View sorted;
    while (!view.isEmpty()) {
        qsizetype best = 0;
        for (qsizetype j = 0; j < view.size(); ++j) {
            // The comparison is strict, so the first of several equal keys stays the best.
            // Descending order swaps the arguments instead of negating the result; a negated one
            // would accept equal keys and pick the last of them.
            if (ascending ? less(view[j], view[best]) : less(view[best], view[j]))
                best = j;
        }
        // takeAt closes the gap and keeps the rest in order. Swapping the chosen element with the
        // front, as the usual selection sort does, would disturb ties.
        sorted.append(view.takeAt(best));
    }
    return sorted;
}

} // namespace

// The tests put player indices into ViewIdx, call sortView with a column number and a direction,
// and compare the view it leaves behind. Small cases have their order written out, random short
// views are compared with selectionSort above, and long ones with std::stable_sort. Common to them
// is the rule that equal keys keep the order they had in the view, in both directions.
class ColumnSortTest : public QObject
{
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void textByCodeUnits();
    void ranksFollowChangedValues();
    void numbersAsNumbers();
    void scoreTiesKeepViewOrder();
    void equalKeysKeepViewOrder_data();
    void equalKeysKeepViewOrder();
    void secondSortBreaksTiesByFirst();
    void smallViews();
    void badKeyLeavesViewAlone();
    void badKeyOutsideViewDoesNoHarm();
    void matchesSelectionSort_data();
    void matchesSelectionSort();
    void longViewsMatchStableSort_data();
    void longViewsMatchStableSort();
    void longViewBadKeys();
};

void ColumnSortTest::keys_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<View>("ascending");
    QTest::newRow("№") << 0 << View{0, 1, 2};
    QTest::newRow("П") << 1 << View{1, 2, 0};
    QTest::newRow("Имя") << 2 << View{1, 0, 2};
    // Column 3 shows a flag, which has no order of its own, so it must give the same result as
    // column 4.
    QTest::newRow("flag sorts by country") << 3 << View{2, 0, 1};
    QTest::newRow("Страна") << 4 << View{2, 0, 1};
    QTest::newRow("Клуб") << 5 << View{1, 0, 2};
    QTest::newRow("Воз") << 6 << View{2, 0, 1};
    QTest::newRow("Тал") << 7 << View{1, 0, 2};
    QTest::newRow("Сил") << 8 << View{2, 0, 1};
    QTest::newRow("Зд") << 9 << View{1, 0, 2};
    // The scores in the roster are 5, 10 and 0, so the third player comes first and the second one
    // last.
    QTest::newRow("СВ by score") << 10 << View{2, 0, 1};
    QTest::newRow("Цена") << 11 << View{1, 0, 2};
    QTest::newRow("ЗП") << 12 << View{1, 2, 0};
    QTest::newRow("Тур") << 13 << View{1, 0, 2};
}

void ColumnSortTest::keys()
{
    QFETCH(int, column);
    QFETCH(View, ascending);
    PlayerTable table;
    fillRoster(table);
    // A start that is not the file order, so a sort that did nothing would be noticed for column 0
    // as well.
    table.ViewIdx = {2, 0, 1};
    sortView(table, column, true);
    QCOMPARE(table.ViewIdx, ascending);
    // A successful sort also leaves the new order in FoundIdx.
    QCOMPARE(table.FoundIdx, ascending);
    sortView(table, column, false);
    // No two players of the roster share a key in a column, so the descending order is the exact
    // reverse. With ties it would not be.
    QCOMPARE(table.ViewIdx, View(ascending.rbegin(), ascending.rend()));
}

void ColumnSortTest::textByCodeUnits()
{
    // Empty first, Latin before Cyrillic, capitals before small letters, Ё before А and ё after
    // я; a character outside the basic plane sorts by its first surrogate, below U+FF21. Long
    // texts that share their beginning, and a text with a trailing zero unit, order as texts.
    const QString withZero = QStringLiteral("Ц") + QChar(0);
    const QStringList ascending = {"",
                                   "Zenit",
                                   "zenit",
                                   "Ёлки",
                                   "Арсенал",
                                   "Нидерландские Ан",
                                   "Нидерландские Антильские о-ва",
                                   "Нидерландские Антильские острова",
                                   "Ц",
                                   withZero,
                                   "Яр",
                                   "арсенал",
                                   "ёж",
                                   "😀",
                                   "Ａякс"};
    PlayerTable table;
    // Players are added from the last text to the first, so every pair starts in the wrong order.
    for (qsizetype i = ascending.size() - 1; i >= 0; --i)
        addPlayer(table, {.club = ascending[i]});
    table.showAllPlayers();
    sortView(table, 5, true);
    QStringList clubs;
    for (const int32_t p : std::as_const(table.ViewIdx))
        clubs << table.ClubArr[p].toString();
    QCOMPARE(clubs, ascending);
}

// A sort keeps the ranks of a column's values for the next one; a new value, or a new list of
// as many values, must not be sorted by the ranks of the values before.
void ColumnSortTest::ranksFollowChangedValues()
{
    // Each call shows all players and sorts by name anew, so the calls differ only in what the
    // table holds at the time.
    const auto sortedNames = [](PlayerTable &table) {
        table.showAllPlayers();
        sortView(table, 2, true);
        QStringList names;
        for (const int32_t p : std::as_const(table.ViewIdx))
            names << table.NameArr[p].toString();
        return names;
    };
    PlayerTable table;
    fillTable(table, {{.name = "Борис"}, {.name = "Андрей"}});
    QCOMPARE(sortedNames(table), QStringList({"Андрей", "Борис"}));
    addPlayer(table, {.name = "Алексей"});
    QCOMPARE(sortedNames(table), QStringList({"Алексей", "Андрей", "Борис"}));
    // The first list after this has three names and so does the new one. The number of values
    // alone therefore cannot tell that the ranks are out of date.
    table.SetNullArray();
    for (const char *name : {"Яков", "Вадим", "Глеб"})
        addPlayer(table, {.name = name});
    QCOMPARE(sortedNames(table), QStringList({"Вадим", "Глеб", "Яков"}));
}

void ColumnSortTest::numbersAsNumbers()
{
    PlayerTable table;
    // A leading space and a plus sign are accepted in a number. The values are 1200, 900, -5 and
    // 80, hence the order 2, 3, 1, 0.
    fillTable(table, {{.price = "1200"}, {.price = " 900"}, {.price = "-5"}, {.price = "+80"}});
    sortView(table, 11, true);
    QCOMPARE(table.ViewIdx, View({2, 3, 1, 0}));
}

void ColumnSortTest::scoreTiesKeepViewOrder()
{
    PlayerTable table;
    // Scores of 5, 10, 5 and 0.
    fillTable(table, {{.abilities = {0, 22, 23}},
                      {.abilities = {0, 0, 0, 0, 0, 0, 0, 30}},
                      {.abilities = {25}},
                      {}});
    // Players 2 and 0 both score 5, and 2 stands before 0 in the view. Both directions must keep
    // it so: 3, 2, 0, 1 upwards and 1, 2, 0, 3 downwards, which is not the reverse.
    table.ViewIdx = {2, 1, 3, 0};
    sortView(table, 10, true);
    QCOMPARE(table.ViewIdx, View({3, 2, 0, 1}));
    // The first sort has changed the view, so the start order is set again.
    table.ViewIdx = {2, 1, 3, 0};
    sortView(table, 10, false);
    QCOMPARE(table.ViewIdx, View({1, 2, 0, 3}));
}

void ColumnSortTest::equalKeysKeepViewOrder_data()
{
    // Ages 25, 30, 25, 20, 25. A view already in the order asked for, or in the reverse one,
    // as a second sort by the same column finds it, must keep its ties as any view does.
    QTest::addColumn<View>("view");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<View>("sorted");
    // Players 4, 0 and 2 are all 25 and appear in this order in the view. The youngest, 3, goes in
    // front of them and the oldest, 1, behind.
    QTest::newRow("ascending") << View{4, 0, 1, 2, 3} << true << View{3, 4, 0, 2, 1};
    QTest::newRow("descending") << View{4, 0, 1, 2, 3} << false << View{1, 4, 0, 2, 3};
    QTest::newRow("ascending, in order") << View{3, 4, 0, 2, 1} << true << View{3, 4, 0, 2, 1};
    // Simply turning the view round would give 1, 2, 0, 4, 3 and reverse the ties. The group 4, 0,
    // 2 has to stay as it stands while the ends change places.
    QTest::newRow("descending, reversed") << View{3, 4, 0, 2, 1} << false << View{1, 4, 0, 2, 3};
    QTest::newRow("ascending, reversed") << View{1, 2, 4, 0, 3} << true << View{3, 2, 4, 0, 1};
    QTest::newRow("descending, in order") << View{1, 2, 4, 0, 3} << false << View{1, 2, 4, 0, 3};
}

void ColumnSortTest::equalKeysKeepViewOrder()
{
    QFETCH(View, view);
    QFETCH(bool, ascending);
    QFETCH(View, sorted);
    PlayerTable table;
    fillTable(table, {{.age = "25"}, {.age = "30"}, {.age = "25"}, {.age = "20"}, {.age = "25"}});
    table.ViewIdx = view;
    sortView(table, 6, ascending);
    QCOMPARE(table.ViewIdx, sorted);
}

void ColumnSortTest::secondSortBreaksTiesByFirst()
{
    PlayerTable table;
    fillTable(table, {{.club = "Сантос", .age = "25"},
                      {.club = "Арсенал", .age = "30"},
                      {.club = "Зенит", .age = "25"},
                      {.club = "Арсенал", .age = "25"}});
    // Sorting by club gives 1, 3, 2, 0. The sort by age then moves only the player of 30 to the
    // front, where 1 already is, and the three aged 25 remain in club order.
    sortView(table, 5, true);
    sortView(table, 6, false);
    QCOMPARE(table.ViewIdx, View({1, 3, 2, 0}));
}

void ColumnSortTest::smallViews()
{
    PlayerTable table;
    fillRoster(table);
    // An empty view and a view of one player have nothing to compare and must come through
    // unchanged.
    table.ViewIdx.clear();
    sortView(table, 11, false);
    QVERIFY(table.ViewIdx.isEmpty());
    table.ViewIdx = {1};
    sortView(table, 2, true);
    QCOMPARE(table.ViewIdx, View({1}));
}

void ColumnSortTest::badKeyLeavesViewAlone()
{
    PlayerTable table;
    fillTable(table, {{.age = "25"}, {.age = "30"}, {.age = ""}, {.age = "2x"}});
    // Player 3 with "2x" comes before player 2 with the empty age here, although the file has them
    // the other way round.
    table.ViewIdx = {1, 0, 3, 2};
    try {
        sortView(table, 6, true);
        QFAIL("no conversion error");
    } catch (const ConversionError &e) {
        // The first bad key in view order is the one reported.
        QVERIFY2(e.text().contains("\"2x\""), qPrintable(e.text()));
    }
    // The keys have to be converted before anything is moved: after the error the view is as it
    // was, and FoundIdx, which a successful sort fills, is still empty.
    QCOMPARE(table.ViewIdx, View({1, 0, 3, 2}));
    QVERIFY(table.FoundIdx.isEmpty());
}

void ColumnSortTest::badKeyOutsideViewDoesNoHarm()
{
    PlayerTable table;
    fillTable(table, {{.tur = "7"}, {.tur = ""}, {.tur = "3"}});
    // Player 1, whose value is not a number, is left out of the view, so the sort must not fail on
    // it.
    table.ViewIdx = {0, 2};
    sortView(table, 13, true);
    QCOMPARE(table.ViewIdx, View({2, 0}));
}

void ColumnSortTest::matchesSelectionSort_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("ascending");
    // One column for each kind of key: the index itself, a text, a number and the score.
    for (const int column : {0, 4, 6, 10}) {
        for (const bool ascending : {true, false}) {
            const QByteArray name = QByteArray::number(column) + (ascending ? " up" : " down");
            QTest::newRow(name.constData()) << column << ascending;
        }
    }
}

void ColumnSortTest::matchesSelectionSort()
{
    QFETCH(int, column);
    QFETCH(bool, ascending);
    // The seed depends only on the column and the direction, so a failing row fails again with the
    // same data.
    QRandomGenerator random(column * 2 + ascending);
    const QStringList countries = {"",
                                   "Россия",
                                   "россия",
                                   "Чехия",
                                   "ЮАР",
                                   "Ёлки",
                                   "USA",
                                   "Нидерландские Антильские о-ва",
                                   "Нидерландские Антильские острова"};
    for (int round = 0; round < 50; ++round) {
        // Few distinct keys, so that most keys are tied.
        PlayerTable table;
        // The upper bound is exclusive: from 1 to 59 players. Ages run from -3 to 3, and the
        // ability from 20 to 23.
        const int players = random.bounded(1, 60);
        for (int i = 0; i < players; ++i)
            addPlayer(table, {.country = countries[random.bounded(countries.size())],
                              .age = QString::number(random.bounded(-3, 4)),
                              .abilities = {20 + int32_t(random.bounded(4))}});
        table.showAllPlayers();
        View view = table.ViewIdx;
        std::shuffle(view.begin(), view.end(), random);
        // Cuts the shuffled view to a random length from 0 to all players, so empty and partial
        // views are covered as well.
        view.resize(random.bounded(view.size() + 1));
        table.ViewIdx = view;

        // Compares the table's values directly by player index. sortView reorders the view and not
        // the players, so these indices stay valid.
        const std::function<bool(int32_t, int32_t)> less = [&](int32_t a, int32_t b) {
            switch (column) {
            case 0:
                return a < b;
            case 4:
                return table.CountryArr[a] < table.CountryArr[b];
            case 6:
                return toInt32(table.AgeArr[a]) < toInt32(table.AgeArr[b]);
            default:
                return table.SVScore[a] < table.SVScore[b];
            }
        };
        const View expected = selectionSort(view, less, ascending);
        sortView(table, column, ascending);
        QCOMPARE(table.ViewIdx, expected);
    }
}

void ColumnSortTest::longViewsMatchStableSort_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<bool>("fewPlayers");
    // The index, two texts and a number. Column 2 gets many different texts, column 5 few, so that
    // both nearly distinct and heavily tied keys are sorted.
    for (const int column : {0, 2, 5, 11}) {
        for (const bool fewPlayers : {false, true}) {
            const QByteArray name =
                QByteArray::number(column) + (fewPlayers ? ", a tenth in view" : ", all in view");
            QTest::newRow((name + " up").constData()) << column << true << fewPlayers;
            QTest::newRow((name + " down").constData()) << column << false << fewPlayers;
        }
    }
}

// Views long enough to be ranked in parts and sorted in several digits, with texts that
// share long beginnings and differ in case, against a stable sort by the same keys; then
// sorted again the other way, from the order the first sort left.
void ColumnSortTest::longViewsMatchStableSort()
{
    QFETCH(int, column);
    QFETCH(bool, ascending);
    QFETCH(bool, fewPlayers);
    QRandomGenerator random(static_cast<quint32>(column));
    const QStringList beginnings = {"",
                                    "Иван",
                                    "Иван Петров",
                                    "Нидерландские Антильские о",
                                    "ёж",
                                    "Zenit",
                                    "zenit",
                                    "Ц",
                                    "Константинопольский-",
                                    "Константинопольский-Нидерландские Антильские о"};
    constexpr int Players = 300'000;
    QList<Player> players;
    players.reserve(Players);
    for (int i = 0; i < Players; ++i) {
        // For column 5 the ten beginnings with 30 numbers give at most 300 different texts among
        // 300,000 players, so ties are certain. Otherwise up to 500,000 texts are possible.
        const QString text = beginnings[random.bounded(beginnings.size())] +
                             QString::number(random.bounded(column == 5 ? 30 : 50'000));
        // Prices start below zero and go up to 4,999,999, so the sort has to order negative keys
        // correctly and needs more than 16 bits for a key.
        players.append({.name = text,
                        .club = text,
                        .price = QString::number(random.bounded(-70'000, 5'000'000))});
    }
    PlayerTable table;
    fillTable(table, players);
    View view = table.ViewIdx;
    std::shuffle(view.begin(), view.end(), random);
    // The cut comes after the shuffle, so the 30,000 players left are spread over the whole file
    // and not taken from its beginning.
    if (fewPlayers)
        view.resize(Players / 10);
    table.ViewIdx = view;

    const TextColumn &texts = column == 2 ? table.NameArr : table.ClubArr;
    const auto stableSorted = [&](View sorted, bool up) {
        // For descending order the two arguments are swapped, which leaves equal keys equal, so
        // std::stable_sort keeps their order in that direction too.
        std::stable_sort(sorted.begin(), sorted.end(), [&](int32_t a, int32_t b) {
            if (!up)
                std::swap(a, b);
            switch (column) {
            case 0:
                return a < b;
            case 11:
                return toInt32(table.PriceArr[a]) < toInt32(table.PriceArr[b]);
            default:
                return texts[a] < texts[b];
            }
        });
        return sorted;
    };
    const View expected = stableSorted(view, ascending);
    sortView(table, column, ascending);
    QCOMPARE(table.ViewIdx, expected);
    sortView(table, column, !ascending);
    // The expected order starts from the result of the first sort and not from the shuffled view,
    // because ties must now keep the order that the first sort gave them.
    QCOMPARE(table.ViewIdx, stableSorted(expected, !ascending));
}

// In a long view the keys are read for the whole column: a bad key outside the view still
// does no harm, and of two bad keys in the view the first in view order is named.
void ColumnSortTest::longViewBadKeys()
{
    constexpr int Players = 200'000;
    QList<Player> players;
    players.reserve(Players);
    for (int i = 0; i < Players; ++i) {
        // Three ages are not numbers: "x" for player 7 and an empty text for players 100,000 and
        // 150,000.
        players.append({.name = QStringLiteral("Игрок %1").arg(i),
                        .age = i == 7                           ? "x"
                               : (i == 100'000 || i == 150'000) ? ""
                                                                : QString::number(i % 30)});
    }
    PlayerTable table;
    fillTable(table, players);
    View view;
    // Runs from the last player down to number 8. Player 7 stays outside the view, and 150,000
    // comes before 100,000.
    for (int i = Players - 1; i > 7; --i)
        view.append(i);
    table.ViewIdx = view;
    try {
        sortView(table, 6, true);
        QFAIL("no conversion error");
    } catch (const ConversionError &e) {
        // The message counts players from 1, so index 150,000 is reported as № 150001. Naming
        // 100,000 would mean that file order was used, and naming 7 that the view was ignored.
        QCOMPARE(e.text(), "Игрок № 150001 \"Игрок 150000\", столбец \"Воз\": \"\" не является "
                           "целым числом");
    }
    QCOMPARE(table.ViewIdx, view);
    QVERIFY(table.FoundIdx.isEmpty());

    // With both bad keys out of the view the same column sorts, although player 7 still has its
    // "x" in the table.
    view.removeOne(150'000);
    view.removeOne(100'000);
    table.ViewIdx = view;
    sortView(table, 6, false);
    QCOMPARE(table.ViewIdx.size(), view.size());
    // Ages are the index modulo 30, so 29 comes first. The view runs downwards from 199,999, whose
    // age is 19, and the first index in it with age 29 is 199,979. At the other end, age 0 is
    // last, and the smallest such index above 7 is 30.
    QCOMPARE(table.ViewIdx.first(), 199'979);
    QCOMPARE(table.ViewIdx.last(), 30);
}

QTEST_GUILESS_MAIN(ColumnSortTest)
#include "ColumnSortTest.moc"
