// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/DistinctList.h"

#include "PlayerFixture.h"

#include <QTest>

namespace {

QStringList sortedValuesOf(const DistinctList &list)
{
    const std::atomic<bool> never = false;
    QStringList values;
    for (const int32_t k : list.sortedOrder(never))
        values.append(list.at(k).toString());
    return values;
}

// Players of these clubs, each of their own country too.
QList<Player> playersOf(const QStringList &clubs)
{
    QList<Player> players;
    for (const QString &club : clubs)
        players.append({.country = club, .club = club});
    return players;
}

} // namespace

class DistinctListTest : public QObject
{
    Q_OBJECT

private slots:
    void valuesKeptOnceInOrderFirstMet();
    void assignedTableKeepsItsOwnColumns();
    void truncateTakesBackValues();
    void sortedValuesFollowRussianOrder();
    void orderingGivesUpWhenStopped();
};

// The values compare exactly: letter case and spaces count, an empty value is a value.
void DistinctListTest::valuesKeptOnceInOrderFirstMet()
{
    PlayerTable table;
    appendPlayers(table, {{.country = "Россия", .club = "Спартак"},
                          {.country = "Россия", .club = "спартак"},
                          {.country = "", .club = "Спартак "}});
    appendPlayers(table, {{.country = "", .club = "спартак"},
                          {.country = "Чили", .club = "Спартак"},
                          {.country = "Россия", .club = "Зенит"}});
    QCOMPARE(listValues(table.CountryList), QStringList({"Россия", "", "Чили"}));
    QCOMPARE(listValues(table.ClubList), QStringList({"Спартак", "спартак", "Спартак ", "Зенит"}));
    // The lists share their texts with the columns.
    QCOMPARE(table.ClubList.at(3).utf16(), table.ClubArr[5].utf16());

    table.SetNullArray();
    QVERIFY(table.CountryList.isEmpty());
    addPlayer(table, {.country = "Чили"});
    QCOMPARE(listValues(table.CountryList), QStringList({"Чили"}));
}

// A table put in the place of another keeps its lists on its own columns.
void DistinctListTest::assignedTableKeepsItsOwnColumns()
{
    PlayerTable table;
    fillTable(table, playersOf({"Арсенал", "Сантос"}));
    table = PlayerTable();
    QVERIFY(table.ClubList.isEmpty());
    addPlayer(table, {.club = "Зенит"});
    QCOMPARE(listValues(table.ClubList), QStringList({"Зенит"}));
    QCOMPARE(table.ClubArr.distinctValue(0), u"Зенит");
    QCOMPARE(table.ClubList.at(0).utf16(), table.ClubArr.distinctValue(0).utf16());
}

// What a failed load gives back: the values taken back are no longer held and come again.
void DistinctListTest::truncateTakesBackValues()
{
    PlayerTable table;
    fillTable(table, playersOf({"Россия", "Чили", "Перу"}));
    DistinctList &list = table.CountryList;
    list.truncate(1);
    QCOMPARE(listValues(list), QStringList({"Россия"}));
    QVERIFY(!list.addIndex(0));
    QVERIFY(list.addIndex(2));
    QVERIFY(list.addIndex(1));
    QVERIFY(!list.addIndex(1));
    QCOMPARE(listValues(list), QStringList({"Россия", "Перу", "Чили"}));
}

void DistinctListTest::sortedValuesFollowRussianOrder()
{
    // Code unit order would put Ё before А and every Latin letter first.
    PlayerTable table;
    fillTable(table, playersOf({"Япония", "Ёлки", "Бразилия", "", "Египет", "Англия"}));
    QCOMPARE(sortedValuesOf(table.CountryList),
             QStringList({"", "Англия", "Бразилия", "Египет", "Ёлки", "Япония"}));
    QCOMPARE(table.CountryList.at(0), u"Япония");
}

// A box that is given another list stops ordering the old one: a stopped ordering ends at
// once, empty, and the same list orders in full when not stopped.
void DistinctListTest::orderingGivesUpWhenStopped()
{
    QStringList clubs;
    for (int i = 0; i < 100'000; ++i)
        clubs.append(QStringLiteral("Клуб %1").arg(i));
    PlayerTable table;
    fillTable(table, playersOf(clubs));
    std::atomic<bool> stop = true;
    QVERIFY(table.ClubList.sortedOrder(stop).empty());
    stop = false;
    QCOMPARE(qsizetype(table.ClubList.sortedOrder(stop).size()), table.ClubList.size());
}

QTEST_GUILESS_MAIN(DistinctListTest)
#include "DistinctListTest.moc"
