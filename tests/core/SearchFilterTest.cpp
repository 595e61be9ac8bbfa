// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/SearchFilter.h"

#include "PlayerFixture.h"
#include "platform/Errors.h"

#include <QTest>

// Tests the player search: which players each criterion keeps, when a player's text is converted
// to a number, and what is left after a failed conversion. FindData is called directly for the
// criteria and the error texts, while searchPlayers adds the choice between all players and those
// in the current view. Both collect matches in FoundIdx, and ViewIdx takes them over only after
// the whole list has been searched. A ConversionError therefore leaves the old view in place, with
// the players matched before the bad one in FoundIdx.
Q_DECLARE_METATYPE(SearchTexts)
Q_DECLARE_METATYPE(Player)

namespace {

// Each criterion has players on both sides of its bounds; every "Тур" lies within 0 to 30.
void fillRoster(PlayerTable &table)
{
    // The expected views in the tests are row numbers in this list, counted from 0, so a player
    // added or moved here shifts them. Rows 1, 2 and 4 carry the same club name, but row 2 writes
    // it in lower case, which the club criterion must tell apart.
    fillTable(table, {
                         {.pos = "ВР",
                          .country = "Россия",
                          .club = "Зенит",
                          .age = "19",
                          .talent = "40",
                          .zp = "10",
                          .power = "50",
                          .health = "80",
                          .price = "500",
                          .tur = "0"},
                         {.pos = "ЦЗ",
                          .country = "Россия",
                          .club = "Спартак",
                          .age = "20",
                          .talent = "55",
                          .zp = "20",
                          .power = "60",
                          .health = "90",
                          .price = "1000",
                          .tur = "5"},
                         {.pos = "ЦП",
                          .country = "Бразилия",
                          .club = "спартак",
                          .age = "25",
                          .talent = "70",
                          .zp = "30",
                          .power = "70",
                          .health = "95",
                          .price = "2000",
                          .tur = "30"},
                         {.pos = "ЦФ",
                          .country = "Бразилия",
                          .club = "Сантос",
                          .age = "26",
                          .talent = "85",
                          .zp = "40",
                          .power = "80",
                          .health = "100",
                          .price = "3000",
                          .tur = "12"},
                         {.pos = "ЦФ",
                          .country = "Чехия",
                          .club = "Спартак",
                          .age = "30",
                          .talent = "99",
                          .zp = "50",
                          .power = "90",
                          .health = "60",
                          .price = "4000",
                          .tur = "7"},
                     });
}

} // namespace

class SearchFilterTest : public QObject
{
    Q_OBJECT

private slots:
    void criteria_data();
    void criteria();
    void turPairAlwaysApplies();
    void conversion_data();
    void conversion();
    void inFoundNarrowsTheView();
    void searchFromAllPlayersForgetsTheView();
    void failedSearchKeepsTheView_data();
    void failedSearchKeepsTheView();
    void emptyTable();
    void errorNamesPlayerAndColumn_data();
    void errorNamesPlayerAndColumn();
    void longListStopsAtFirstBadPlayer_data();
    void longListStopsAtFirstBadPlayer();
};

void SearchFilterTest::criteria_data()
{
    QTest::addColumn<SearchTexts>("texts");
    QTest::addColumn<View>("expected");
    // Untouched search texts still apply the "Тур" range, so this row also relies on every "Тур"
    // in the roster lying within it.
    QTest::newRow("start values keep everyone") << SearchTexts{} << View{0, 1, 2, 3, 4};
    QTest::newRow("position") << SearchTexts{.Pos = "ЦФ"} << View{3, 4};
    QTest::newRow("country") << SearchTexts{.Country = "Россия"} << View{0, 1};
    QTest::newRow("club by exact case") << SearchTexts{.Club = "Спартак"} << View{1, 4};
    QTest::newRow("club nobody plays for") << SearchTexts{.Club = "Динамо"} << View{};
    // Ages 20 and 25 sit exactly on the bounds and stay, while 19 and 26 just outside them go.
    QTest::newRow("age bounds inclusive")
        << SearchTexts{.AgeMin = "20", .AgeMax = "25"} << View{1, 2};
    // A maximum of 0 means no limit here: taken as a number it would drop the players aged 26 and
    // 30 and leave the view empty.
    QTest::newRow("age maximum 0 sets no bound")
        << SearchTexts{.AgeMin = "26", .AgeMax = "0"} << View{3, 4};
    QTest::newRow("talent") << SearchTexts{.TalentMin = "55", .TalentMax = "85"} << View{1, 2, 3};
    // The Exp pair bounds the salary, the fixture's zp field: 30, 40 and 50 pass.
    QTest::newRow("salary minimum") << SearchTexts{.ExpMin = "30"} << View{2, 3, 4};
    QTest::newRow("salary maximum") << SearchTexts{.ExpMax = "20"} << View{0, 1};
    QTest::newRow("power maximum") << SearchTexts{.PowerMax = "60"} << View{0, 1};
    QTest::newRow("health minimum") << SearchTexts{.HealthMin = "95"} << View{2, 3};
    QTest::newRow("price") << SearchTexts{.PriceMin = "1000", .PriceMax = "3000"} << View{1, 2, 3};
    QTest::newRow("Тур minimum") << SearchTexts{.TurMin = "12"} << View{2, 3};
    // Unlike the age maximum, 0 is a real limit here, so only the player with "Тур" 0 stays.
    QTest::newRow("Тур maximum 0 is a bound") << SearchTexts{.TurMax = "0"} << View{0};
    // Bounds in the wrong order are not swapped; no age can satisfy both.
    QTest::newRow("minimum above maximum") << SearchTexts{.AgeMin = "25", .AgeMax = "20"} << View{};
    // The country leaves rows 2 and 3, then the price of 3000 removes row 3.
    QTest::newRow("criteria combine")
        << SearchTexts{.Country = "Бразилия", .PriceMax = "2500"} << View{2};
}

void SearchFilterTest::criteria()
{
    QFETCH(SearchTexts, texts);
    QFETCH(View, expected);
    PlayerTable table;
    fillRoster(table);
    FindData(table, texts);
    QCOMPARE(table.ViewIdx, expected);
    // After a search without error both lists hold the same players.
    QCOMPARE(table.FoundIdx, expected);
}

void SearchFilterTest::turPairAlwaysApplies()
{
    PlayerTable table;
    // No criterion is set, yet the start values 0 and 30 are applied as inclusive bounds: 31 and
    // -1 go, 0 and 30 stay.
    fillTable(table, {{.tur = "31"}, {.tur = "-1"}, {.tur = "0"}, {.tur = "30"}});
    FindData(table, SearchTexts{});
    QCOMPARE(table.ViewIdx, View({2, 3}));
}

void SearchFilterTest::conversion_data()
{
    QTest::addColumn<Player>("player");
    QTest::addColumn<SearchTexts>("texts");
    QTest::addColumn<QString>("error");
    // The new view, or after an error the players kept before it.
    QTest::addColumn<View>("kept");
    // Age is converted only when one of its bounds is set, so a text that is no number does no
    // harm here.
    QTest::newRow("empty age, no age bound")
        << Player{.age = ""} << SearchTexts{} << "" << View{0, 1};
    QTest::newRow("empty age, minimum 1")
        << Player{.age = ""} << SearchTexts{.AgeMin = "1"} << "\"\"" << View{0};
    // The position is compared first, and a player who fails it is dropped before his age is read.
    QTest::newRow("bad age behind a failed position")
        << Player{.pos = "ВР", .age = "x"} << SearchTexts{.Pos = "ЦП", .AgeMin = "1"} << ""
        << View{0};
    // Age comes before talent: the talent of 10 would have dropped this player, but his age is
    // converted first and raises the error.
    QTest::newRow("bad age before a failed talent")
        << Player{.age = "x", .talent = "10"} << SearchTexts{.AgeMax = "30", .TalentMin = "50"}
        << "\"x\"" << View{0};
    QTest::newRow("bad price, no price bound")
        << Player{.price = "1x"} << SearchTexts{} << "" << View{0, 1};
    // One bound of the pair is enough to have the text converted.
    QTest::newRow("bad price, maximum only")
        << Player{.price = "1x"} << SearchTexts{.PriceMax = "3000"} << "\"1x\"" << View{0};
    // The "Тур" pair is always in force, so its text is converted even for a search without
    // criteria.
    QTest::newRow("empty Тур") << Player{.tur = ""} << SearchTexts{} << "\"\"" << View{0};
    QTest::newRow("empty Тур behind a failed club")
        << Player{.club = "Спартак", .tur = ""} << SearchTexts{.Club = "Зенит"} << "" << View{0};
}

void SearchFilterTest::conversion()
{
    QFETCH(Player, player);
    QFETCH(SearchTexts, texts);
    QFETCH(QString, error);
    QFETCH(View, kept);
    PlayerTable table;
    // The default player in row 0 passes every search of this table, which shows whether players
    // matched before the bad one in row 1 are kept.
    fillTable(table, {Player{}, player});
    // An empty error text stands for a search that must succeed; then kept is the new view,
    // otherwise it is what FoundIdx must hold.
    if (error.isEmpty()) {
        FindData(table, texts);
        QCOMPARE(table.ViewIdx, kept);
        return;
    }
    try {
        FindData(table, texts);
        QFAIL("no conversion error");
    } catch (const ConversionError &e) {
        QVERIFY2(e.text().contains(error), qPrintable(e.text()));
    }
    QCOMPARE(table.ViewIdx, View({0, 1}));
    QCOMPARE(table.FoundIdx, kept);
}

void SearchFilterTest::inFoundNarrowsTheView()
{
    PlayerTable table;
    fillRoster(table);
    // The view is put out of table order on purpose, so that a search which fell back to table
    // order would show.
    table.ViewIdx = {4, 2, 0, 1};
    searchPlayers(table, SearchTexts{.AgeMin = "20"}, true);
    // Ages in view order are 30, 25, 19 and 20, so only row 0 goes.
    QCOMPARE(table.ViewIdx, View({4, 2, 1}));
    searchPlayers(table, SearchTexts{.TalentMax = "70"}, true);
    // Talents 99, 70 and 55 meet the maximum of 70: row 4 goes, and row 0, whose talent of 40
    // would fit, does not return.
    QCOMPARE(table.ViewIdx, View({2, 1}));
}

void SearchFilterTest::searchFromAllPlayersForgetsTheView()
{
    PlayerTable table;
    fillRoster(table);
    table.ViewIdx = {4, 2};
    searchPlayers(table, SearchTexts{.TalentMax = "70"}, false);
    // Rows 0 and 1 were not in the view but have talents of 40 and 55, so they come back; row 4
    // with 99 goes. The result is in table order.
    QCOMPARE(table.ViewIdx, View({0, 1, 2}));
}

void SearchFilterTest::failedSearchKeepsTheView_data()
{
    QTest::addColumn<bool>("inFound");
    QTest::newRow("from all players") << false;
    QTest::newRow("in the found players") << true;
}

void SearchFilterTest::failedSearchKeepsTheView()
{
    QFETCH(bool, inFound);
    PlayerTable table;
    fillTable(table, {Player{}, Player{.age = "?"}, Player{}});
    // The bad player is row 1. In this view he comes after row 2, in the table after row 0, so
    // FoundIdx tells which list was searched.
    table.ViewIdx = {2, 1};
    QVERIFY_THROWS_EXCEPTION(ConversionError,
                             searchPlayers(table, SearchTexts{.AgeMin = "18"}, inFound));
    // This holds for the search from all players too: the old view may not be given up before the
    // search has succeeded.
    QCOMPARE(table.ViewIdx, View({2, 1}));
    QCOMPARE(table.FoundIdx, inFound ? View{2} : View{0});
}

void SearchFilterTest::emptyTable()
{
    PlayerTable table;
    searchPlayers(table, SearchTexts{.AgeMin = "20"}, false);
    QVERIFY(table.ViewIdx.isEmpty());
    // Searching in the found players must also cope with a view that has no entries.
    searchPlayers(table, SearchTexts{}, true);
    QVERIFY(table.ViewIdx.isEmpty());
}

void SearchFilterTest::errorNamesPlayerAndColumn_data()
{
    QTest::addColumn<Player>("player");
    QTest::addColumn<SearchTexts>("texts");
    QTest::addColumn<QString>("error");
    // The number in the message counts from 1, so the player in row 1 is "№ 2".
    QTest::newRow("Воз") << Player{.name = "Иван Петров", .age = ""} << SearchTexts{.AgeMin = "18"}
                         << "Игрок № 2 \"Иван Петров\", столбец \"Воз\": \"\" не является "
                            "целым числом";
    QTest::newRow("Тал") << Player{.talent = "6O"} << SearchTexts{.TalentMax = "70"}
                         << "Игрок № 2 \"Игрок\", столбец \"Тал\": \"6O\" не является целым "
                            "числом";
    QTest::newRow("ЗП") << Player{.zp = "x"} << SearchTexts{.ExpMin = "1"}
                        << "Игрок № 2 \"Игрок\", столбец \"ЗП\": \"x\" не является целым числом";
    QTest::newRow("Сил") << Player{.power = "x"} << SearchTexts{.PowerMin = "1"}
                         << "Игрок № 2 \"Игрок\", столбец \"Сил\": \"x\" не является целым "
                            "числом";
    QTest::newRow("Зд") << Player{.health = "x"} << SearchTexts{.HealthMax = "100"}
                        << "Игрок № 2 \"Игрок\", столбец \"Зд\": \"x\" не является целым числом";
    QTest::newRow("Цена") << Player{.price = "x"} << SearchTexts{.PriceMin = "1"}
                          << "Игрок № 2 \"Игрок\", столбец \"Цена\": \"x\" не является "
                             "целым числом";
    // The name has to appear unchanged. If it were inserted before the other values with chained
    // QString::arg calls, its "%1" would be taken for a placeholder and replaced by the next
    // value.
    QTest::newRow("Тур, a name with quotes and a percent sign")
        << Player{.name = "\"Тигр\" %1", .tur = ""} << SearchTexts{}
        << "Игрок № 2 \"\"Тигр\" %1\", столбец \"Тур\": \"\" не является целым числом";
}

void SearchFilterTest::errorNamesPlayerAndColumn()
{
    QFETCH(Player, player);
    QFETCH(SearchTexts, texts);
    QFETCH(QString, error);
    PlayerTable table;
    // The default player in front passes each of these searches, so the error comes from row 1.
    fillTable(table, {Player{}, player});
    try {
        FindData(table, texts);
        QFAIL("no conversion error");
    } catch (const ConversionError &e) {
        // The whole message is compared, so a change to its wording, quotes or column titles has
        // to be made in the rows above as well.
        QCOMPARE(e.text(), error);
    }
}

void SearchFilterTest::longListStopsAtFirstBadPlayer_data()
{
    QTest::addColumn<bool>("inFound");
    QTest::newRow("from all players") << false;
    QTest::newRow("in the found players") << true;
}

// A list long enough to be searched in parts: the first bad player in list order is named
// and the players before it are kept, whichever part it falls in.
void SearchFilterTest::longListStopsAtFirstBadPlayer()
{
    QFETCH(bool, inFound);
    constexpr int Players = 300'000;
    // Ages run from 0 to 39 over and over, so a minimum of 30 keeps the last ten of every forty
    // players. With bad set, rows 180000 and 250000 get an age that is no number.
    const auto players = [](bool bad) {
        QList<Player> players;
        players.reserve(Players);
        for (int i = 0; i < Players; ++i) {
            players.append(
                {.age = bad && (i == 250'000 || i == 180'000) ? "?" : QString::number(i % 40)});
        }
        return players;
    };
    PlayerTable table;
    fillTable(table, players(true));
    try {
        searchPlayers(table, SearchTexts{.AgeMin = "30"}, inFound);
        QFAIL("no conversion error");
    } catch (const ConversionError &e) {
        // Row 180000 is number 180001 when counted from 1. The error of row 250000 must not win,
        // even if the part holding it is searched sooner.
        QVERIFY2(e.text().startsWith("Игрок № 180001 "), qPrintable(e.text()));
    }
    // fillTable put all players in the view, and the failed search must leave them there.
    QCOMPARE(table.ViewIdx.size(), Players);
    View kept;
    // The expected matches stop just before the first bad row, 45000 in all. Matches found behind
    // it by another part must not show up.
    for (int i = 0; i < 180'000; ++i) {
        if (i % 40 >= 30)
            kept.append(i);
    }
    QCOMPARE(table.FoundIdx, kept);

    // Filling the same table again replaces its players, so no bad age is left over from the first
    // half.
    fillTable(table, players(false));
    searchPlayers(table, SearchTexts{.AgeMin = "30"}, inFound);
    // 300000 is a multiple of 40, so exactly a quarter, 75000 players, match.
    QCOMPARE(table.ViewIdx.size(), Players / 4);
    // The matches of the parts have to be joined in list order, not in the order in which the
    // parts finish.
    QVERIFY(std::is_sorted(table.ViewIdx.begin(), table.ViewIdx.end()));
    QCOMPARE(table.ViewIdx.first(), 30);
    // 299999 leaves 39 when divided by 40, so the very last player matches; a last part cut short
    // would lose him.
    QCOMPARE(table.ViewIdx.last(), Players - 1);
}

QTEST_GUILESS_MAIN(SearchFilterTest)
#include "SearchFilterTest.moc"
