// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/ApplicationSetup.h"
#include "Main/ExcelExportCalls.h"
#include "StandInProgram.h"

#include <QApplication>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>

// The workbook as the program writes it on a Russian desktop, read by a strict reader.
class WorkbookLocaleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void numbersKeepTheirPointWhileTextsStayRussian();
    void strictReaderReadsTheWorkbook();
};

void WorkbookLocaleTest::initTestCase()
{
    // A skip here skips every test of the class. Another LANG only skips, while the right LANG
    // without its locale installed fails below.
    if (!qEnvironmentVariable("LANG").startsWith("ru_RU"))
        QSKIP("needs LANG=ru_RU.UTF-8, as the test run sets it");
    // Qt has taken the locale from the environment: the Russian one must be there.
    QVERIFY2(QByteArray(std::setlocale(LC_TIME, nullptr)).startsWith("ru_RU"),
             "the ru_RU.UTF-8 locale is missing (the RussianLocale test builds it)");
    setUpApplication(*qApp);
}

void WorkbookLocaleTest::numbersKeepTheirPointWhileTextsStayRussian()
{
    QCOMPARE(std::setlocale(LC_NUMERIC, nullptr), "C");
    QVERIFY(QByteArray(std::setlocale(LC_TIME, nullptr)).startsWith("ru_RU"));
    QCOMPARE(QString::asprintf("%.2f", 0.75), "0.75");
    // QLocale does not follow the LC_NUMERIC of the C library, so the same 0.75 has a comma here.
    QCOMPARE(QLocale::system().toString(0.75), "0,75");
    QCOMPARE(QLocale::system().standaloneMonthName(12), "декабрь");
}

void WorkbookLocaleTest::strictReaderReadsTheWorkbook()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QList<QStringList> cells = {{"№", "Имя", "Цена"}, {"1", "Иван Петров", "2500"}};
    auto program = std::make_unique<StandInProgram>();
    // The automation takes ownership of the program below; this pointer is for reading the result
    // and is valid only while the automation keeps it.
    StandInProgram *stand = program.get();
    // Set before the export, so that temporary files placed by TMPDIR land in dir and are removed
    // with it.
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
    WorkbookAutomation automation(std::move(program));
    exportToExcel(
        automation, 2, 3, [&cells](int column, int row) { return cells[row][column]; },
        [](int, int) {}, [] {});
    QVERIFY(!stand->opened.isEmpty());

    QProcess reader;
    reader.start(QFINDTESTDATA("../support/WorkbookCheck.py"), {stand->opened});
    QVERIFY(reader.waitForFinished(60000));
    const QString output = QString::fromUtf8(reader.readAllStandardOutput());
    // With exit code 77 the script asks for a skip, and its output is the reason. This comes
    // before the check for 0, which would count it as a failure.
    if (reader.exitCode() == 77)
        QSKIP(qPrintable(output));
    QVERIFY2(reader.exitCode() == 0,
             qPrintable(output + QString::fromUtf8(reader.readAllStandardError())));
    // The script prints the sheet's name, then one line for each row with tabs between cells.
    // Skipping empty parts drops the one after the last line break.
    QCOMPARE(output.split('\n', Qt::SkipEmptyParts),
             QStringList({"Лист1", "№\tИмя\tЦена", "1\tИван Петров\t2500"}));
}

QTEST_MAIN(WorkbookLocaleTest)
#include "WorkbookLocaleTest.moc"
