// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostileTexts.h"
#include "Main/ExcelExportCalls.h"
#include "StandInProgram.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <iterator>

namespace {

// The sheet's cells as a reader gives them: a text as a string, a number as a number, an empty
// cell as null; or why there are none.
struct Reading
{
    // Row 0 holds the headers and row n the hostile text n - 1. A failed reading may still have
    // rows, so failed is to be checked first.
    QJsonArray rows;
    // Why the reader could not be used here; it skips the tests instead of failing them. Empty
    // means that the reader ran.
    QString skipped;
    QString failed;
};

// Must equal the number of headers in gridText, and the positions below must follow their order.
constexpr int Columns = 14;
constexpr int NumberColumn = 0;
constexpr int NameColumn = 2;
constexpr int FlagColumn = 3;
constexpr int PriceColumn = 11;

QString hostileText(int row)
{
    const std::u16string_view text = hostileTexts[row].text;
    // The length is passed on, so a null character inside a text does not end it.
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

// The grid as the export reads it: the headers, then per hostile text its row's number, the
// text in "Имя" and in "Цена", and an empty flag column.
QString gridText(int column, int row)
{
    static const QStringList headers = {"№",   "П",   "Имя", "",   "Страна", "Клуб", "Воз",
                                        "Тал", "Сил", "Зд",  "СВ", "Цена",   "ЗП",   "Тур"};
    if (row == 0)
        return headers[column];
    switch (column) {
    case NumberColumn:
        return QString::number(row);
    case NameColumn:
    case PriceColumn:
        return hostileText(row - 1);
    case FlagColumn:
        return QString();
    default:
        // The other columns hold a plain text, which shows whether a hostile neighbour spoils
        // them.
        return QStringLiteral("ЦП");
    }
}

// Works out what a reader must give from the same gridText that the export reads, so the two can't
// drift apart.
QJsonValue expectedCell(int column, int row)
{
    const QString text = gridText(column, row);
    // Covers the flag column in all rows, its header included.
    if (text.isEmpty())
        return QJsonValue::Null;
    // A hostile text becomes a number only where its entry says so, and then in both columns that
    // hold it. The header row is text throughout.
    const bool number =
        row > 0 && (column == NumberColumn || ((column == NameColumn || column == PriceColumn) &&
                                               hostileTexts[row - 1].number));
    return number ? QJsonValue(text.toDouble()) : QJsonValue(text);
}

QString shown(const QJsonValue &value)
{
    // A JSON document can't hold a bare value, hence the array around it. The brackets stay in the
    // message, where [1] and ["1"] tell a number from a text.
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
}

Reading readJson(QProcess &process, const QString &reader)
{
    Reading reading;
    // Also false when the process never started, so a missing reader script is reported here as
    // well.
    if (!process.waitForFinished(120000)) {
        reading.failed = reader + " did not finish";
        return reading;
    }
    const QByteArray output = process.readAllStandardOutput();
    // Exit code 77 means that the reader can't run here, with the reason on its standard output.
    // The reason must not be empty, since an empty skipped counts as having run.
    if (process.exitCode() == 77) {
        reading.skipped = QString::fromUtf8(output).trimmed();
        return reading;
    }
    QJsonParseError error;
    reading.rows = QJsonDocument::fromJson(output, &error).array();
    // Output that isn't valid JSON is a failure even when the exit code is 0. The reader's
    // messages come from standard error, apart from the data.
    if (process.exitCode() != 0 || error.error != QJsonParseError::NoError)
        reading.failed = reader + " failed: " + QString::fromUtf8(process.readAllStandardError());
    return reading;
}

// openpyxl 3.0 leaves the workbook format's _xHHHH_ escapes in a text as they stand; decoded
// here as the format says, so that what openpyxl adds is its reading of the XML.
QJsonArray withEscapesDecoded(const QJsonArray &rows)
{
    // Matches don't overlap, so an escaped underscore works out in one pass: in _x005F_x0041_ the
    // first seven characters become "_", and the rest, x0041_, has no underscore left to start a
    // match. The result is the literal _x0041_.
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QJsonArray decoded;
    for (const QJsonValue &row : rows) {
        QJsonArray cells;
        for (const QJsonValue &cell : row.toArray()) {
            if (!cell.isString()) {
                cells.append(cell);
                continue;
            }
            const QString text = cell.toString();
            QString plain;
            // End of the last escape copied; the text between it and the next match is taken over
            // unchanged.
            qsizetype done = 0;
            for (const QRegularExpressionMatch &match : escape.globalMatch(text)) {
                plain += QStringView(text).mid(done, match.capturedStart() - done);
                // Each escape is one UTF-16 unit, so two in a row can form a surrogate pair.
                plain += QChar(char16_t(match.captured(1).toUShort(nullptr, 16)));
                done = match.capturedEnd();
            }
            plain += QStringView(text).mid(done);
            cells.append(plain);
        }
        decoded.append(cells);
    }
    return decoded;
}

// LibreOffice's CSV with every text quoted: a quoted field is a text, any other a number, or
// else an object that shows the field as it stands.
QJsonArray csvCells(const QString &csv)
{
    QJsonArray rows;
    QJsonArray row;
    QString field;
    // Remembers that the field had quotes after they close, while inQuotes tells whether the
    // parser is between them now. Without it an empty text and an empty cell would look the same.
    bool quoted = false;
    bool inQuotes = false;
    const auto endField = [&] {
        bool isNumber = false;
        const double number = field.toDouble(&isNumber);
        // The quotes decide first: "12" in quotes stays a text, a bare 12 is a number and a bare
        // nothing is null.
        row.append(quoted            ? QJsonValue(field)
                   : field.isEmpty() ? QJsonValue(QJsonValue::Null)
                   : isNumber        ? QJsonValue(number)
                                     : QJsonValue(QJsonObject{{"unquoted", field}}));
        field.clear();
        quoted = false;
    };
    for (qsizetype i = 0; i < csv.size(); ++i) {
        const QChar c = csv[i];
        // A doubled quote inside quotes is one quote of the text: "a""b" gives a"b. This has to be
        // tested before the single quote, which would close the field.
        if (inQuotes && c == u'"' && i + 1 < csv.size() && csv[i + 1] == u'"') {
            field += u'"';
            ++i;
        } else if (c == u'"') {
            inQuotes = !inQuotes;
            quoted = true;
        } else if (inQuotes) {
            // Comes before the comma and line break branches, so that inside quotes both belong to
            // the text.
            field += c;
        } else if (c == u',') {
            endField();
        } else if (c == u'\n' || (c == u'\r' && i + 1 < csv.size() && csv[i + 1] == u'\n')) {
            // Steps over the CR of a CR LF pair, so that the pair ends one row and not two.
            i += c == u'\r';
            endField();
            // A row is added at its line break, so the CSV has to end with one.
            rows.append(row);
            row = QJsonArray();
        } else {
            field += c;
        }
    }
    return rows;
}

} // namespace

// The hostile texts exported to a workbook and read back by readers that nobody here wrote:
// Apache POI after validating every part against the ECMA-376 schemas, LibreOffice and openpyxl.
class HostileTextsReadBackTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the data functions, which need m_readings filled to name their rows.
    void initTestCase();
    void everyPartPassesTheSchemas();
    void readersShowEveryText_data();
    void readersShowEveryText();

private:
    Reading readWithPoi();
    Reading readWithLibreOffice();
    Reading readWithOpenpyxl();

    // Holds the workbook, the CSV and the LibreOffice profile, and is removed together with the
    // test object.
    QTemporaryDir m_work{QDir::current().filePath("hostile-texts-XXXXXX")};
    QString m_book;
    QMap<QString, Reading> m_readings;
};

void HostileTextsReadBackTest::initTestCase()
{
    QVERIFY(m_work.isValid());
    const int rows = 1 + int(std::size(hostileTexts));
    auto program = std::make_unique<StandInProgram>();
    // The automation takes over the program below, so this pointer is good only while the
    // automation lives.
    StandInProgram *stand = program.get();
    const QByteArray oldTmpdir = qgetenv("TMPDIR");
    // Sends temporary files to m_work during the export. The value read before is written back
    // ahead of the QVERIFY, which would leave the function at once on failure.
    qputenv("TMPDIR", QFile::encodeName(m_work.path()));
    WorkbookAutomation automation(std::move(program));
    exportToExcel(
        automation, rows, Columns, gridText, [](int32_t, int32_t) {}, [] {});
    qputenv("TMPDIR", oldTmpdir);
    QVERIFY(!stand->opened.isEmpty());
    m_book = stand->opened;

    // Each reader runs once and the tests share the results. The keys must match those used in the
    // tests, as operator[] on a QMap makes an empty reading for an unknown key, and that would
    // pass for a success.
    m_readings.insert("POI", readWithPoi());
    m_readings.insert("LibreOffice", readWithLibreOffice());
    m_readings.insert("openpyxl", readWithOpenpyxl());
}

Reading HostileTextsReadBackTest::readWithPoi()
{
    QProcess poi;
    poi.start(QFINDTESTDATA("../support/StrictWorkbookReader.sh"), {m_book});
    return readJson(poi, "POI");
}

Reading HostileTextsReadBackTest::readWithLibreOffice()
{
    Reading reading;
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty()) {
        reading.skipped = "LibreOffice is not installed (scripts/install-deps installs it)";
        return reading;
    }
    // Token 7 quotes every text cell, so that a number cell shows without quotes.
    QProcess office;
    // Both channels go into one, so that readAll gives the whole of what LibreOffice said when it
    // fails.
    office.setProcessChannelMode(QProcess::MergedChannels);
    // The changed environment reaches only the child process.
    office.setProcessEnvironment([this] {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", m_work.path());
        return environment;
    }());
    const QString csvDir = m_work.filePath("csv");
    // A profile of its own keeps the conversion apart from a LibreOffice that the user has open.
    // The filter options and csvCells belong together: the parser expects commas, double quotes
    // and UTF-8.
    office.start(
        soffice,
        {"-env:UserInstallation=" + QUrl::fromLocalFile(m_work.filePath("profile")).toString(),
         "--headless", "--norestore", "--convert-to",
         "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true", "--outdir", csvDir, m_book});
    if (!office.waitForFinished(240000) || office.exitCode() != 0) {
        reading.failed = "LibreOffice failed: " + QString::fromUtf8(office.readAll());
        return reading;
    }
    QFile csv(QDir(csvDir).filePath(QFileInfo(m_book).completeBaseName() + ".csv"));
    // An exit code of 0 isn't taken as proof that the file was written.
    if (!csv.open(QIODevice::ReadOnly)) {
        reading.failed = "LibreOffice wrote no CSV: " + QString::fromUtf8(office.readAll());
        return reading;
    }
    reading.rows = csvCells(QString::fromUtf8(csv.readAll()));
    return reading;
}

Reading HostileTextsReadBackTest::readWithOpenpyxl()
{
    QProcess python;
    python.start(QFINDTESTDATA("../support/WorkbookCheck.py"), {"--json", m_book});
    Reading reading = readJson(python, "openpyxl");
    // Only the rows change; the reasons for a skip or a failure stay as readJson set them.
    reading.rows = withEscapesDecoded(reading.rows);
    return reading;
}

void HostileTextsReadBackTest::everyPartPassesTheSchemas()
{
    // The schema check is part of the POI run, so a reading without a failure is the whole proof
    // here; the cells are compared in readersShowEveryText.
    const Reading &poi = m_readings["POI"];
    if (!poi.skipped.isEmpty())
        QSKIP(qPrintable(poi.skipped));
    QVERIFY2(poi.failed.isEmpty(), qPrintable(poi.failed));
}

void HostileTextsReadBackTest::readersShowEveryText_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<int>("row");
    for (const QString &reader : m_readings.keys()) {
        QTest::newRow(qPrintable(reader + ": header")) << reader << 0;
        // Row 0 is the header, hence i + 1 for the text at i.
        for (int i = 0; i < int(std::size(hostileTexts)); ++i)
            QTest::newRow(qPrintable(reader + ": " + hostileTexts[i].name)) << reader << i + 1;
    }
}

void HostileTextsReadBackTest::readersShowEveryText()
{
    QFETCH(QString, reader);
    QFETCH(int, row);
    const Reading &reading = m_readings[reader];
    if (!reading.skipped.isEmpty())
        QSKIP(qPrintable(reading.skipped));
    QVERIFY2(reading.failed.isEmpty(), qPrintable(reading.failed));
    // Also keeps the index below in range, since row is at most the number of hostile texts.
    QCOMPARE(reading.rows.size(), 1 + qsizetype(std::size(hostileTexts)));

    const QJsonArray cells = reading.rows[row].toArray();
    // Gathers the wrong cells of the row, so that one failure shows them together.
    QStringList wrong;
    for (int column = 0; column < Columns; ++column) {
        const QJsonValue expected = expectedCell(column, row);
        // A reader may leave out empty cells at the end of a row, so a missing cell counts as
        // null.
        const QJsonValue cell = column < cells.size() ? cells[column] : QJsonValue::Null;
        // JSON values of different types are never equal, so a number that came back as text is
        // caught here.
        if (cell != expected)
            wrong << QStringLiteral("column %1 holds %2, not %3")
                         .arg(column + 1)
                         .arg(shown(cell), shown(expected));
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
}

QTEST_GUILESS_MAIN(HostileTextsReadBackTest)
#include "HostileTextsReadBackTest.moc"
