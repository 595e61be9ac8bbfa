// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CommandLine.h"

#include <QTest>

// Which market list the program's arguments name; Qt never sees them.
class CommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    void marketList_data();
    void marketList();
};

void CommandLineTest::marketList_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("list");

    QTest::newRow("none") << QStringList() << QString();
    QTest::newRow("a list") << QStringList({"list.mkl"}) << "list.mkl";
    QTest::newRow("named like a Qt option") << QStringList({"-reverse"}) << "-reverse";
    QTest::newRow("after --") << QStringList({"--", "-style"}) << "-style";
    QTest::newRow("a lone --") << QStringList({"--"}) << QString();
    QTest::newRow("-- after the list") << QStringList({"list.mkl", "--"}) << "list.mkl";
}

void CommandLineTest::marketList()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, list);
    QCOMPARE(marketListArgument(arguments), list);
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
