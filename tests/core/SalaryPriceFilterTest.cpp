// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/SalaryPriceFilter.h"

#include "PlayerFixture.h"
#include "platform/Errors.h"

#include <QTest>

// Pins down the filter that keeps a player while salary times rounds stays below nine tenths of
// the price. The filter reads the current view, leaves out the players that fail and keeps the
// order of the rest. Its result is gathered in FoundIdx and reaches ViewIdx only when every text
// could be converted, so an error leaves the view whole.
Q_DECLARE_METATYPE(Player)

class SalaryPriceFilterTest : public QObject
{
    Q_OBJECT

private slots:
    void boundary_data();
    void boundary();
    void keepsViewOrder();
    void repeatedUseChangesNothing();
    void badTextLeavesViewAlone_data();
    void badTextLeavesViewAlone();
    void emptyView();
};

void SalaryPriceFilterTest::boundary_data()
{
    QTest::addColumn<QString>("salary");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<QString>("price");
    QTest::addColumn<bool>("kept");
    QTest::newRow("90 against 90 is dropped") << "9" << 10 << "100" << false;
    QTest::newRow("89 against 90 is kept") << "89" << 1 << "100" << true;
    // The limit must not be rounded down: 45 * 2 = 90 is below 90.9 but not below 90.
    QTest::newRow("90 against 90.9 is kept") << "45" << 2 << "101" << true;
    QTest::newRow("rounds 0, price 1") << "500" << 0 << "1" << true;
    // Both sides are 0 here, and equal is not below, so the player goes.
    QTest::newRow("rounds 0, price 0") << "500" << 0 << "0" << false;
    QTest::newRow("rounds 0, negative price") << "500" << 0 << "-10" << false;
    // In 32 bits these products wrap round and flip the test.
    QTest::newRow("largest salary") << "2147483647" << 10 << "2147483647" << false;
    // 429496730 * 10 = 4294967300, which is 4 after wrapping in 32 bits and would pass the limit
    // of 900.
    QTest::newRow("salary wrapping to a small number") << "429496730" << 10 << "1000" << false;
    // -3000000000 would wrap to 1294967296 and drop a player who belongs in the view.
    QTest::newRow("large negative salary") << "-300000000" << 10 << "100" << true;
}

void SalaryPriceFilterTest::boundary()
{
    QFETCH(QString, salary);
    QFETCH(int, rounds);
    QFETCH(QString, price);
    QFETCH(bool, kept);
    PlayerTable table;
    fillTable(table, {{.zp = salary, .price = price}});
    filterSalaryToPrice(table, rounds);
    QCOMPARE(table.ViewIdx, kept ? View{0} : View{});
}

void SalaryPriceFilterTest::keepsViewOrder()
{
    PlayerTable table;
    fillTable(table, {{.zp = "10", .price = "100"},
                      {.zp = "50", .price = "100"},
                      {.zp = "1", .price = "100"},
                      {.zp = "20", .price = "100"}});
    table.ViewIdx = {3, 1, 0, 2};
    filterSalaryToPrice(table, 4);
    // With 4 rounds the limit of 90 meets 80, 200, 40 and 4 in view order, so only player 1 goes.
    QCOMPARE(table.ViewIdx, View({3, 0, 2}));
    QCOMPARE(table.FoundIdx, View({3, 0, 2}));
}

void SalaryPriceFilterTest::repeatedUseChangesNothing()
{
    PlayerTable table;
    fillTable(
        table,
        {{.zp = "10", .price = "100"}, {.zp = "30", .price = "100"}, {.zp = "0", .price = "5"}});
    filterSalaryToPrice(table, 3);
    const View once = table.ViewIdx;
    QCOMPARE(once, View({0, 2}));
    filterSalaryToPrice(table, 3);
    QCOMPARE(table.ViewIdx, once);
    // One round would let player 1 pass with 30 against 90, but he has already left the view and
    // the filter does not bring players back.
    filterSalaryToPrice(table, 1);
    QCOMPARE(table.ViewIdx, once);
}

void SalaryPriceFilterTest::badTextLeavesViewAlone_data()
{
    QTest::addColumn<Player>("player");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("empty salary") << Player{.zp = ""} << "\"\"";
    QTest::newRow("bad price") << Player{.price = "25OO"} << "\"25OO\"";
    QTest::newRow("salary is read before price") << Player{.zp = "x", .price = "y"} << "\"x\"";
}

void SalaryPriceFilterTest::badTextLeavesViewAlone()
{
    QFETCH(Player, player);
    QFETCH(QString, quoted);
    PlayerTable table;
    fillTable(table, {{.zp = "1", .price = "100"}, player, {.zp = "1", .price = "100"}});
    try {
        filterSalaryToPrice(table, 5);
        QFAIL("no conversion error");
    } catch (const ConversionError &e) {
        QVERIFY2(e.text().contains(quoted), qPrintable(e.text()));
    }
    QCOMPARE(table.ViewIdx, View({0, 1, 2}));
    // Player 0 passed with 5 against 90 before the bad text was met; FoundIdx keeps that partial
    // result.
    QCOMPARE(table.FoundIdx, View({0}));
}

void SalaryPriceFilterTest::emptyView()
{
    PlayerTable table;
    fillTable(table, {{.zp = ""}});
    // The filter goes by the view, not the table: without a listed player it has no salary to
    // convert and so raises no error.
    table.ViewIdx.clear();
    filterSalaryToPrice(table, 10);
    QVERIFY(table.ViewIdx.isEmpty());
}

QTEST_GUILESS_MAIN(SalaryPriceFilterTest)
#include "SalaryPriceFilterTest.moc"
