// SPDX-License-Identifier: GPL-3.0-or-later
#include "Info/CountryTable.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks the lookup from a country's name to its flag number, first on chosen names and then on
// the whole name table. The number is the name's position counted from 1, which leaves 0 for a
// text that is not in the table. Names match exactly, so a change of case, a space or another
// accent gives 0.
class CountryTableTest final : public QObject
{
    Q_OBJECT

private slots:
    void flagIndex_data();
    void flagIndex();
    void everyNameFindsItsOwnPosition();
};

void CountryTableTest::flagIndex_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<int>("index");

    QTest::newRow("first name") << u"Австралия"_s << 1;
    QTest::newRow("England") << u"Англия"_s << 9;
    QTest::newRow("Great Britain") << u"Великобритания"_s << 40;
    // The names are not in plain alphabetical order, so a lookup can't rely on the table being
    // sorted by text.
    QTest::newRow("DR Congo among the K names") << u"ДР Конго"_s << 96;
    QTest::newRow("Congo") << u"Конго"_s << 102;
    QTest::newRow("Holland after the Antilles") << u"Голландия"_s << 141;
    QTest::newRow("Russia") << u"Россия"_s << 160;
    QTest::newRow("USA after Suriname") << u"США"_s << 187;
    QTest::newRow("last name") << u"Япония"_s << 235;
    QTest::newRow("grave accent") << u"Кот Д`Ивуар"_s << 99;

    QTest::newRow("lower-case first letter") << u"россия"_s << 0;
    QTest::newRow("trailing space") << u"Россия "_s << 0;
    QTest::newRow("empty text") << u""_s << 0;
    QTest::newRow("apostrophe for the grave accent") << u"Кот Д'Ивуар"_s << 0;
}

void CountryTableTest::flagIndex()
{
    QFETCH(QString, country);
    QFETCH(int, index);

    QCOMPARE(FlagIndex(country), index);
}

void CountryTableTest::everyNameFindsItsOwnPosition()
{
    const auto &names = CountryNames();
    QSet<QStringView> distinct;
    for (int i = 0; i < CountryCount; ++i) {
        const QStringView name = names[i];
        // An empty name would clash with the empty text, which must give 0.
        QVERIFY2(!name.isEmpty(), qPrintable(QString::number(i + 1)));
        QCOMPARE(FlagIndex(name), i + 1);
        distinct.insert(name);
    }
    QCOMPARE(distinct.size(), CountryCount);
}

QTEST_GUILESS_MAIN(CountryTableTest)
#include "CountryTableTest.moc"
