// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/PlayerTable.h"

#include "PlayerFixture.h"

#include <QTest>

// Checks the player table at its edges: cutting a field out of a slash-separated line, growing all
// columns together, emptying the table and reserving room. Each test that needs a table builds its
// own, so the tests share no state. Players come from the fixture, and fields a test does not name
// take its defaults, on which several expected values rest.
class PlayerTableTest : public QObject
{
    Q_OBJECT

private slots:
    void extractData_data();
    void extractData();
    void placedPlayersFillEveryColumn();
    void setNullArrayKeepsView();
    void reserveIsOnlyAHint();
};

void PlayerTableTest::extractData_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first of a/b/c") << "a/b/c" << 0 << "a";
    QTest::newRow("middle of a/b/c") << "a/b/c" << 1 << "b";
    QTest::newRow("last of a/b/c") << "a/b/c" << 2 << "c";
    QTest::newRow("past the end of a/b/c") << "a/b/c" << 3 << "";
    QTest::newRow("empty between slashes") << "a//c" << 1 << "";
    QTest::newRow("empty before a leading slash") << "/x" << 0 << "";
    QTest::newRow("after a leading slash") << "/x" << 1 << "x";
    QTest::newRow("spaces belong to the field") << " 7/" << 0 << " 7";
    QTest::newRow("empty after a trailing slash") << "-999/" << 1 << "";
    QTest::newRow("no slash, field 0") << "whole line" << 0 << "whole line";
    QTest::newRow("no slash, field 1") << "whole line" << 1 << "";
    // 255 is the largest index that survives the cast to uint8_t in extractData.
    QTest::newRow("field 255") << "a/b" << 255 << "";
}

void PlayerTableTest::extractData()
{
    QFETCH(QString, line);
    QFETCH(int, field);
    QFETCH(QString, expected);
    QCOMPARE(PlayerTable::ExtractData(line, uint8_t(field)), expected);
}

// Players added stretch after stretch: every column grows by each player, the view stays.
void PlayerTableTest::placedPlayersFillEveryColumn()
{
    PlayerTable table;
    appendPlayers(table, {{.name = "Иван Петров", .abilities = {25, 0, 0, 0, 0, 0, 0, 22}}});
    // These become rows 1 and 2. "007" and "+80" must come back as typed: the columns hold text,
    // not numbers.
    appendPlayers(table, {{.club = "Спартак", .age = "007", .tur = ""}, {.price = "+80"}});

    QCOMPARE(table.size(), 3);
    for (const TextColumn *column :
         {&table.NameArr, &table.CountryArr, &table.ClubArr, &table.PosArr, &table.AgeArr,
          &table.TalentArr, &table.ZPArr, &table.PowerArr, &table.HealthArr, &table.PriceArr,
          &table.SVArr, &table.TurArr})
        QCOMPARE(column->size(), 3);
    QCOMPARE(table.NameArr[0], u"Иван Петров");
    QCOMPARE(table.NameArr[1], u"Игрок");
    QCOMPARE(table.ClubArr[0], u"Зенит");
    QCOMPARE(table.ClubArr[1], u"Спартак");
    QCOMPARE(table.AgeArr[1], u"007");
    QCOMPARE(table.TurArr[1], u"");
    QCOMPARE(table.TurArr[2], u"5");
    QCOMPARE(table.PriceArr[2], u"+80");
    // The zeros between 25 and 22 leave no trace in the text; a player without abilities gets an
    // empty text and score 0.
    QCOMPARE(table.SVArr[0], u"у25вг22");
    QCOMPARE(table.SVArr[1], u"");
    QCOMPARE(table.SVScore, QList<int32_t>({7, 0, 0}));
    QVERIFY(table.ViewIdx.isEmpty());
    // Rows 0 and 2 share the default club, so three players give two entries.
    QCOMPARE(table.ClubList.size(), 2);
}

void PlayerTableTest::setNullArrayKeepsView()
{
    PlayerTable table;
    table.SetNullArray();
    QCOMPARE(table.size(), 0);

    addPlayer(table, Player());
    table.showAllPlayers();
    table.MouseRow = 3;
    table.SetNullArray();
    QCOMPARE(table.size(), 0);
    QCOMPARE(table.NameArr.size(), 0);
    QCOMPARE(table.NameArr.distinctCount(), 0);
    QVERIFY(table.CountryList.isEmpty());
    QVERIFY(table.ClubList.isEmpty());
    // View and mouse row outlive the players: row 0 is still listed in an empty table, so the view
    // must be rebuilt before players are read through it.
    QCOMPARE(table.ViewIdx, QList<int32_t>({0}));
    QCOMPARE(table.MouseRow, 3);
}

// Room for more players than memory holds is no error: the table stays as it was.
void PlayerTableTest::reserveIsOnlyAHint()
{
#ifdef MERCAT_SANITIZED
    QSKIP("AddressSanitizer ends the process on an impossible allocation instead of throwing");
#endif
    PlayerTable table;
    addPlayer(table, {.name = "Иван"});
    // No memory can hold 2^60 entries, so the request must fail inside reserve without an
    // exception reaching the caller.
    table.reserve(qsizetype(1) << 60);
    QCOMPARE(table.size(), 1);
    QCOMPARE(table.NameArr[0], u"Иван");
    addPlayer(table, {.name = "Ли"});
    QCOMPARE(table.NameArr.size(), 2);
    QCOMPARE(table.NameArr[1], u"Ли");
}

QTEST_GUILESS_MAIN(PlayerTableTest)
#include "PlayerTableTest.moc"
