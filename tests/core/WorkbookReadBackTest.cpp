// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/ExcelExportCalls.h"
#include "Main/PlayerGridModel.h"
#include "PlayerFixture.h"
#include "automation/SheetText.h"
#include "automation/WorkbookAutomation.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

struct StandInProgram final : SpreadsheetProgram
{
    // Not owned. The tests declare the list before the automation that owns this object, so the
    // list is destroyed after it.
    QStringList *opened;

    explicit StandInProgram(QStringList *opened)
        : opened(opened)
    {}
    bool isRegistered() override { return true; }
    bool open(const QString &path, std::function<void()>) override
    {
        *opened << path;
        return true;
    }
};

struct CsvField
{
    QString text;
    // Set by any quote in the field, so a quoted empty text differs from an empty cell, and a text
    // cell from a number cell.
    bool quoted = false;
};

// One line of LibreOffice's CSV: commas between fields, text in double quotes, a quote doubled.
QList<CsvField> parseCsvLine(QStringView line)
{
    // Starting with one field keeps last() valid from the first character; each comma outside
    // quotes adds another.
    QList<CsvField> fields(1);
    bool inQuotes = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // Must come before the plain quote case, which would take the pair as an end and a new
        // start. For "a""b",5 the fields are a"b, quoted, and 5, not quoted.
        if (inQuotes && c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
            fields.last().text += u'"';
            ++i;
        } else if (c == u'"') {
            inQuotes = !inQuotes;
            fields.last().quoted = true;
        } else if (c == u',' && !inQuotes) {
            fields.append(CsvField());
        } else {
            fields.last().text += c;
        }
    }
    return fields;
}

} // namespace

// The workbook that the export writes, read back by a real spreadsheet program.
class WorkbookReadBackTest : public QObject
{
    Q_OBJECT

private slots:
    void libreOfficeShowsGridTexts();
    void strictReaderShowsEveryText();
};

void WorkbookReadBackTest::libreOfficeShowsGridTexts()
{
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty())
        QSKIP("LibreOffice is not installed (scripts/install-deps installs it)");

    // Everything, LibreOffice's profile too, stays under the build folder and goes afterwards.
    QTemporaryDir work(QDir::current().filePath("read-back-XXXXXX"));
    QVERIFY(work.isValid());
    const QByteArray oldTmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(work.path()));

    // Texts that XML, the workbook format's escapes or a spreadsheet's reading of typed input
    // would change, as names after 250 ordinary players.
    const QStringList hostile = {"_x0041_",
                                 "Имя_x000D_Фам",
                                 "_xD800_ и _x005F_",
                                 "=1+1",
                                 "=cmd|' C calc'!A0",
                                 "@SUM(A1)",
                                 "'007",
                                 "-0",
                                 "01.02",
                                 "1,5",
                                 "12500",
                                 "\x01\x1F",
                                 QString::fromUtf16(u"\uFFFE\uFFFF\u2028\U0001F600")};
    PlayerTable table;
    addPlayers(table, 250);
    for (const QString &name : hostile) {
        Player player;
        player.name = name;
        addPlayer(table, player);
    }
    table.showAllPlayers();
    // One more than the players in the view, for the header row.
    const int rows = int(table.ViewIdx.size()) + 1;
    PlayerGridModel grid(table);
    const QStringList headers = {"№",   "П",   "Имя", "",   "Страна", "Клуб", "Воз",
                                 "Тал", "Сил", "Зд",  "СВ", "Цена",   "ЗП >", "Тур"};
    for (int c = 0; c < 14; ++c)
        grid.setHeaderText(c, headers[c]);
    grid.setView(table.ViewIdx);

    QStringList opened;
    WorkbookAutomation automation(std::make_unique<StandInProgram>(&opened));
    exportToExcel(
        automation, rows, 14, [&grid](int column, int row) { return grid.cellText(column, row); },
        [](int32_t, int32_t) {}, [] {});
    // Put back before the first check, because a failing QCOMPARE returns from the function at
    // once.
    qputenv("TMPDIR", oldTmpdir);
    QCOMPARE(opened.size(), 1);

    // Token 7 quotes every text cell, so that a number cell shows without quotes.
    QProcess office;
    // Errors then arrive in the same log that the failure messages below print.
    office.setProcessChannelMode(QProcess::MergedChannels);
    // A profile of its own keeps the conversion apart from a LibreOffice the user has open. In the
    // filter options 44 and 34 are the codes of the comma and the double quote that parseCsvLine
    // expects.
    office.start(soffice, {"-env:UserInstallation=" +
                               QUrl::fromLocalFile(work.filePath("profile")).toString(),
                           "--headless", "--norestore", "--convert-to",
                           "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true", "--outdir",
                           work.filePath("csv"), opened[0]});
    QVERIFY(office.waitForFinished(240000));
    const QByteArray log = office.readAll();
    QVERIFY2(office.exitCode() == 0, log.constData());

    QFile csv(
        QDir(work.filePath("csv")).filePath(QFileInfo(opened[0]).completeBaseName() + ".csv"));
    QVERIFY2(csv.open(QIODevice::ReadOnly), log.constData());
    // Splitting before parsing works only while no cell holds a line break; U+2028 in the last
    // name does not match the pattern. The empty part after the final line end is dropped, while a
    // row of empty cells still has its commas and stays.
    const QStringList lines =
        QString::fromUtf8(csv.readAll()).split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), rows);
    int numberLikeTexts = 0;
    for (int row = 0; row < rows; ++row) {
        const QList<CsvField> fields = parseCsvLine(lines[row]);
        QCOMPARE(fields.size(), 14);
        for (int column = 0; column < 14; ++column) {
            const QString expected = grid.cellText(column, row);
            QCOMPARE(fields[column].text, expected);
            // Whole numbers must come back as number cells, without quotes, and other texts as
            // quoted text cells. Empty cells have no quotes either.
            QCOMPARE(fields[column].quoted,
                     !expected.isEmpty() && !isWholeNumber<char16_t>(expected.toStdU16String()));
            if (expected == "007" || expected == "12345678901234567890")
                ++numberLikeTexts;
        }
        QCOMPARE(fields[3].text, QString());
    }
    // Guards the loop above: without enough such digit strings in the fixture, it would pass
    // without having tried them.
    QVERIFY(numberLikeTexts > 10);
    // The loop compares the file with the grid only; this compares it with the name as it was put
    // in, so a change made by the grid itself would show too.
    QCOMPARE(parseCsvLine(lines.last())[2].text, hostile.last());
}

// The texts that XML or the workbook format must escape, read back by openpyxl, which checks the
// archive and the XML strictly. openpyxl 3.0 does not decode the format's _xHHHH_ forms, so the
// texts that hold one, a control character or U+FFFE and U+FFFF are read back by LibreOffice
// above.
void WorkbookReadBackTest::strictReaderShowsEveryText()
{
    QString python;
    for (const QString &candidate :
         {QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable("python3")}) {
        // execute gives a negative value when the program cannot start, so only an interpreter
        // that really imports openpyxl is taken.
        if (!candidate.isEmpty() && QProcess::execute(candidate, {"-c", "import openpyxl"}) == 0) {
            python = candidate;
            break;
        }
    }
    if (python.isEmpty())
        QSKIP("openpyxl is not installed (scripts/install-deps installs python3-openpyxl)");

    // The long text has 1 + 32766 = 32767 characters, the most an Excel cell can hold.
    const QStringList texts = {"Зенит & \"Спарта\" <Прага>",
                               "=1+1",
                               "@SUM(A1)",
                               "'007",
                               "-0",
                               " пробел впереди",
                               "пробел позади ",
                               "таб\tи\nстрока",
                               "007",
                               "ё" + QString(32766, u'я'),
                               QString::fromUtf16(u"\U0001F600")};
    QTemporaryDir work;
    const QByteArray oldTmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(work.path()));
    QStringList opened;
    WorkbookAutomation automation(std::make_unique<StandInProgram>(&opened));
    // Column 0 holds the texts, column 1 stays empty, column 2 numbers the row.
    exportToExcel(
        automation, int32_t(texts.size()), 3,
        [&texts](int column, int row) {
            return column == 0 ? texts[row] : column == 2 ? QString::number(row) : QString();
        },
        [](int32_t, int32_t) {}, [] {});
    qputenv("TMPDIR", oldTmpdir);
    QCOMPARE(opened.size(), 1);

    QProcess reader;
    reader.start(python,
                 {"-c",
                  "import json, sys, openpyxl\n"
                  "sheet = openpyxl.load_workbook(sys.argv[1]).active\n"
                  "print(json.dumps([[c.value for c in row] for row in sheet.iter_rows()]))",
                  opened[0]});
    QVERIFY(reader.waitForFinished(60000));
    QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
    // Output that is not valid JSON gives an empty array, which the size check then rejects.
    const QJsonArray rows = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
    QCOMPARE(rows.size(), texts.size());
    for (int row = 0; row < texts.size(); ++row) {
        const QJsonArray cells = rows[row].toArray();
        QCOMPARE(cells.size(), 3);
        // toString gives an empty string for a number, so 007 stored as the number 7 fails here.
        QCOMPARE(cells[0].toString(), texts[row]);
        QVERIFY(cells[1].isNull());
        // With the default of 0, a cell that is no number would pass in row 0; -1 matches no row.
        QCOMPARE(cells[2].toInt(-1), row);
    }
}

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(WorkbookReadBackTest)
#include "WorkbookReadBackTest.moc"
