// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/DistinctListModel.h"

#include "PlayerFixture.h"

#include <QAbstractItemModelTester>
#include <QCollator>
#include <QRandomGenerator>
#include <QTest>

// Checks the model behind a box of distinct values by comparing its rows with a list sorted here.
// Random club names fill a table, whose distinct list goes to the model. The model starts with one
// empty item, shows the values after it, and goes back to that item alone.
class DistinctListModelTest : public QObject
{
    Q_OBJECT

private slots:
    void listsEmptyItemThenSortedValues();
};

// The box lists an empty item and then what sorting the texts with the collator gives, also
// for a list long enough to make its collation keys on several threads.
void DistinctListModelTest::listsEmptyItemThenSortedValues()
{
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    QRandomGenerator random(7);
    const QStringList parts = {"Спартак", "спартак", "Ёлки", "ёж", "Енисей", "Zenit", "zenit",
                               "Арсенал", " ",       "-",    "2",  "10",     "Ц",     ""};
    QList<Player> players;
    for (int i = 0; i < 70000; ++i) {
        // The closing number keeps each club from being empty, so the only empty row is the
        // model's own.
        players.append({.club = parts[random.bounded(parts.size())] +
                                parts[random.bounded(parts.size())] +
                                QString::number(random.bounded(20000))});
    }
    PlayerTable table;
    fillTable(table, players);
    const DistinctList &list = table.ClubList;
    QStringList expected = listValues(list);
    QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
    std::stable_sort(expected.begin(), expected.end(), [&](const QString &a, const QString &b) {
        const int order = collator.compare(a, b);
        // Texts that the collator holds equal fall back to code unit order, so there is one right
        // order to compare with.
        return order != 0 ? order < 0 : a < b;
    });
    expected.prepend(QString());

    DistinctListModel model;
    // The tester must be attached before the first change, as it checks the model while its
    // signals arrive.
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

QTEST_GUILESS_MAIN(DistinctListModelTest)
#include "DistinctListModelTest.moc"
