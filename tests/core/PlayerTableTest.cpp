// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/PlayerTable.h"

#include "Main/DistinctListModel.h"

#include <QAbstractItemModelTester>
#include <QCollator>
#include <QRandomGenerator>
#include <QTest>

class PlayerTableTest : public QObject
{
    Q_OBJECT

private slots:
    void extractData_data();
    void extractData();
    void cutFieldsAgreesWithExtractData();
    void setAddArrayAddsEmptyPlayer();
    void setNullArrayKeepsView();
    void truncateKeepsFirstPlayers();
    void reserveIsOnlyAHint();
    void removeLastTakesBackValue();
    void distinctValues();
    void sortedValuesFollowRussianOrder();
    void boxModelListsSortedValues();
    void orderingGivesUpWhenStopped();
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
    QTest::newRow("field 255") << "a/b" << 255 << "";
}

void PlayerTableTest::extractData()
{
    QFETCH(QString, line);
    QFETCH(int, field);
    QFETCH(QString, expected);
    QCOMPARE(PlayerTable::ExtractData(line, uint8_t(field)), expected);
}

void PlayerTableTest::cutFieldsAgreesWithExtractData()
{
    QRandomGenerator random(7);
    const QString alphabet = QStringLiteral("ab /Я7");
    for (int round = 0; round < 2000; ++round) {
        QString line;
        const int length = random.bounded(40);
        for (int i = 0; i < length; ++i)
            line.append(alphabet[random.bounded(alphabet.size())]);
        std::array<QStringView, 23> fields;
        cutFields(line, fields);
        for (int i = 0; i < 23; ++i)
            QCOMPARE(fields[i].toString(), PlayerTable::ExtractData(line, uint8_t(i)));
    }
}

void PlayerTableTest::setAddArrayAddsEmptyPlayer()
{
    PlayerTable table;
    table.SetAddArray();
    table.NameArr.setLast(u"Иван Петров");
    table.SVScore.last() = 7;
    table.SetAddArray();
    table.ClubArr.setLast(u"Спартак");

    QCOMPARE(table.size(), 2);
    for (const TextColumn *column :
         {&table.NameArr, &table.CountryArr, &table.ClubArr, &table.PosArr, &table.AgeArr,
          &table.TalentArr, &table.ZPArr, &table.PowerArr, &table.HealthArr, &table.PriceArr,
          &table.SVArr, &table.TurArr})
        QCOMPARE(column->size(), 2);
    QCOMPARE(table.NameArr[0], u"Иван Петров");
    QCOMPARE(table.NameArr[1], u"");
    QCOMPARE(table.ClubArr[0], u"");
    QCOMPARE(table.ClubArr[1], u"Спартак");
    QCOMPARE(table.SVScore, QList<int32_t>({7, 0}));
    QVERIFY(table.ViewIdx.isEmpty());
    QVERIFY(table.CountryList.isEmpty());
}

void PlayerTableTest::setNullArrayKeepsView()
{
    PlayerTable table;
    table.SetNullArray();
    QCOMPARE(table.size(), 0);

    table.SetAddArray();
    table.CheckCountry(u"Россия");
    table.CheckClub(u"Зенит");
    table.showAllPlayers();
    table.MouseRow = 3;
    table.SetNullArray();
    QCOMPARE(table.size(), 0);
    QCOMPARE(table.NameArr.size(), 0);
    QVERIFY(table.CountryList.isEmpty());
    QVERIFY(table.ClubList.isEmpty());
    QCOMPARE(table.ViewIdx, QList<int32_t>({0}));
    QCOMPARE(table.MouseRow, 3);
}

void PlayerTableTest::distinctValues()
{
    PlayerTable table;
    QVERIFY(table.CheckCountry(u"Россия"));
    QCOMPARE(table.CountryList.values(), QStringList({"Россия"}));
    QVERIFY(!table.CheckCountry(u"Россия"));
    QVERIFY(table.CheckCountry(u""));
    QVERIFY(!table.CheckCountry(u""));
    QCOMPARE(table.CountryList.values(), QStringList({"Россия", ""}));

    QVERIFY(table.CheckClub(u"Спартак"));
    QVERIFY(table.CheckClub(u"спартак"));
    QVERIFY(table.CheckClub(u"Спартак "));
    QVERIFY(!table.CheckClub(u"спартак"));
    QCOMPARE(table.ClubList.values(), QStringList({"Спартак", "спартак", "Спартак "}));
    QCOMPARE(table.CountryList.size(), 2);

    // A table put in the place of another keeps its lists on its own columns.
    table = PlayerTable();
    QVERIFY(table.ClubList.isEmpty());
    QVERIFY(table.CheckClub(u"Зенит"));
    QCOMPARE(table.ClubList.values(), QStringList({"Зенит"}));
    QCOMPARE(table.ClubArr.distinctValue(0), u"Зенит");
}

void PlayerTableTest::sortedValuesFollowRussianOrder()
{
    // Code unit order would put Ё before А and every Latin letter first.
    DistinctList list;
    for (const char16_t *value : {u"Япония", u"Ёлки", u"Бразилия", u"", u"Египет", u"Англия"})
        list.add(value);
    QCOMPARE(list.sortedValues(),
             QStringList({"", "Англия", "Бразилия", "Египет", "Ёлки", "Япония"}));
    QCOMPARE(list.values().first(), "Япония");
}

// The box lists an empty item and then what sorting the texts with the collator gives, also
// for a list long enough to make its collation keys on several threads.
void PlayerTableTest::boxModelListsSortedValues()
{
    QRandomGenerator random(7);
    const QStringList parts = {"Спартак", "спартак", "Ёлки", "ёж", "Енисей", "Zenit", "zenit",
                               "Арсенал", " ",       "-",    "2",  "10",     "Ц",     ""};
    DistinctList list;
    for (int i = 0; i < 70000; ++i) {
        list.add(parts[random.bounded(parts.size())] + parts[random.bounded(parts.size())] +
                 QString::number(random.bounded(20000)));
    }
    QStringList expected = list.values();
    QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
    std::stable_sort(expected.begin(), expected.end(), [&](const QString &a, const QString &b) {
        const int order = collator.compare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    expected.prepend(QString());

    DistinctListModel model;
    QAbstractItemModelTester tester(&model);
    QCOMPARE(model.rowCount(), 1);
    model.showValues(list);
    QCOMPARE(model.rowCount(), expected.size());
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.index(row).data().toString() != expected[row])
            QFAIL(qPrintable(QStringLiteral("row %1: %2, not %3")
                                 .arg(row)
                                 .arg(model.index(row).data().toString(), expected[row])));
    }
    model.showEmptyItem();
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.index(0).data().toString(), QString());
}

// A box that is given another list stops ordering the old one: a stopped ordering ends at
// once, empty, and the same list orders in full when not stopped.
void PlayerTableTest::orderingGivesUpWhenStopped()
{
    DistinctList list;
    for (int i = 0; i < 100'000; ++i)
        list.add(QStringLiteral("Клуб %1").arg(i));
    std::atomic<bool> stop = true;
    QVERIFY(list.sortedOrder(stop).empty());
    stop = false;
    QCOMPARE(qsizetype(list.sortedOrder(stop).size()), list.size());
}

// Taking back the players after the first ones leaves columns that grow on as before.
void PlayerTableTest::truncateKeepsFirstPlayers()
{
    PlayerTable table;
    for (const char16_t *name : {u"Иван", u"Пауло", u"Ким"}) {
        table.SetAddArray();
        table.NameArr.setLast(QStringView(name));
        table.TurArr.setLast(u"5");
    }
    table.ViewIdx = {2, 1, 0};
    table.truncate(1);
    QCOMPARE(table.size(), 1);
    QCOMPARE(table.NameArr.size(), 1);
    QCOMPARE(table.TurArr.size(), 1);
    QCOMPARE(table.NameArr[0], u"Иван");
    QCOMPARE(table.ViewIdx, QList<int32_t>({2, 1, 0}));

    table.SetAddArray();
    table.NameArr.setLast(u"Ли");
    QCOMPARE(table.NameArr[1], u"Ли");
    QCOMPARE(table.TurArr[1], u"");
    table.truncate(5);
    QCOMPARE(table.size(), 2);
}

// Room for more players than memory holds is no error: the table stays as it was.
void PlayerTableTest::reserveIsOnlyAHint()
{
#ifdef MERCAT_SANITIZED
    QSKIP("AddressSanitizer ends the process on an impossible allocation instead of throwing");
#endif
    PlayerTable table;
    table.SetAddArray();
    table.NameArr.setLast(u"Иван");
    table.reserve(qsizetype(1) << 60);
    QCOMPARE(table.size(), 1);
    QCOMPARE(table.NameArr[0], u"Иван");
    table.SetAddArray();
    QCOMPARE(table.NameArr.size(), 2);
}

void PlayerTableTest::removeLastTakesBackValue()
{
    DistinctList list;
    list.add(u"Россия");
    list.add(u"Чили");
    list.removeLast();
    QCOMPARE(list.values(), QStringList({"Россия"}));
    QVERIFY(!list.contains(u"Чили"));
    QVERIFY(list.add(u"Чили"));
}

QTEST_GUILESS_MAIN(PlayerTableTest)
#include "PlayerTableTest.moc"
