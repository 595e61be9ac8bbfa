// SPDX-License-Identifier: GPL-3.0-or-later
#include "automation/WorkbookAutomation.h"

#include "Main/ExcelExportCalls.h"
#include "WorkbookParts.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

#include <csignal>
#include <sys/resource.h>

namespace {

// Stands in for the desktop's program and keeps the files it was handed and the failure it may
// tell of later.
struct StandInProgram final : SpreadsheetProgram
{
    bool registered = true;
    // A refused open still records the path and the callback, so a test can read from opened which
    // workbook a message has to name.
    bool refuses = false;
    QStringList opened;
    // Holds the callback of the latest open alone, since each open replaces it. It is empty until
    // the first open, and calling it then would throw std::bad_function_call.
    std::function<void()> failedLater;

    bool isRegistered() override { return registered; }
    bool open(const QString &path, std::function<void()> failed) override
    {
        opened << path;
        failedLater = std::move(failed);
        return !refuses;
    }
};

// Creates missing folders on the way. A failed write ends the whole run through qFatal, so callers
// need no check. The file is closed on return, which the scripts depend on: Linux refuses to run a
// file that is still open for writing.
void writeFile(const QString &path, const QByteArray &bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner);
}

const ExportProgress noProgress = [](int32_t, int32_t) {};

} // namespace

// The exports here run against a StandInProgram, so no real program starts, and the tests then
// read the files it was handed. DesktopSpreadsheetProgram is tested apart from that, with scripts
// named xdg-mime and xdg-open or with desktop settings made for the test.
class WorkbookAutomationTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void visibleWritesNewWorkbookAndOpensIt();
    void cellsAsExcelKeepsThem_data();
    void cellsAsExcelKeepsThem();
    void longCellsCrossPieces();
    void writerCountsUtf16Units_data();
    void writerCountsUtf16Units();
    void writeFailureSaysWhatHappened_data();
    void writeFailureSaysWhatHappened();
    void callsOutsideTheModelFail_data();
    void callsOutsideTheModelFail();
    void onlyExcelIsThere();
    void registeredProgramFromMimeDefaults();
    void openerHandsOverThePathAsIs();
    void cellsReachTheFileAsTheyArrive();
    void racingExportsKeepBothWorkbooks();
    void missingTmpdirFallsBackToSystemFolder();
    void refusedOpeningNamesTheWorkbook();
    void desktopThatFailsIsNamed_data();
    void desktopThatFailsIsNamed();

private:
    // One folder for the whole run, removed with the test object. Workbooks of earlier tests stay
    // in it, so a test that looks at the folder compares it with a list taken beforehand.
    QTemporaryDir m_temp;
    QByteArray m_oldTmpdir;
    // Does not own the program: it points into what m_automation was given and must not be used
    // once cleanup has reset that.
    StandInProgram *m_program = nullptr;
    std::unique_ptr<WorkbookAutomation> m_automation;
};

void WorkbookAutomationTest::init()
{
    QVERIFY(m_temp.isValid());
    m_oldTmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    auto program = std::make_unique<StandInProgram>();
    // The plain pointer is taken before the move, because afterwards the unique_ptr here is empty.
    m_program = program.get();
    m_automation = std::make_unique<WorkbookAutomation>(std::move(program));
}

// Runs after a failed test as well, so a test may point TMPDIR elsewhere and return early: the
// next init sets it again.
void WorkbookAutomationTest::cleanup()
{
    qputenv("TMPDIR", m_oldTmpdir);
    m_automation.reset();
}

void WorkbookAutomationTest::visibleWritesNewWorkbookAndOpensIt()
{
    const auto cell = [](int column, int row) {
        return QStringLiteral("%1:%2").arg(column).arg(row);
    };
    int shown = 0;
    // Two exports in a row usually fall within one second and would then get the same time in
    // their names. The second must still get a file of its own instead of writing over the first.
    exportToExcel(*m_automation, 3, 14, cell, noProgress, [&] { ++shown; });
    exportToExcel(*m_automation, 1, 14, cell, noProgress, [&] { ++shown; });

    QCOMPARE(shown, 2);
    QCOMPARE(m_program->opened.size(), 2);
    QVERIFY(m_program->opened[0] != m_program->opened[1]);
    // The optional group is the counter that a name gets when the plain one is taken, as in "-2"
    // before the extension.
    const QRegularExpression name("^Mercat-\\d{8}-\\d{6}(-\\d+)?\\.xlsx$");
    for (const QString &path : m_program->opened) {
        const QFileInfo file(path);
        QVERIFY2(file.isAbsolute(), qPrintable(path));
        QCOMPARE(file.dir(), QDir(m_temp.path()));
        QVERIFY2(name.match(file.fileName()).hasMatch(), qPrintable(file.fileName()));
        QFile workbook(path);
        QVERIFY(workbook.open(QIODevice::ReadOnly));
        // An .xlsx file is a zip archive.
        QCOMPARE(workbook.read(4), QByteArray("PK\x03\x04"));
        QVERIFY(workbook.size() > 1000);
    }
}

namespace {

// The expected text cell, from content that is already escaped. Only a space at either end asks
// for xml:space, because a reader may drop outer spaces without it: " Зенит " gets the attribute,
// "12 500" does not.
QByteArray textCell(const QByteArray &xml)
{
    const bool spaced = xml.startsWith(' ') || xml.endsWith(' ');
    return R"(<c r="A1" s="1" t="inlineStr"><is>)" +
           QByteArray(spaced ? R"(<t xml:space="preserve">)" : "<t>") + xml + "</t></is></c>";
}

// A cell without a t attribute is a number in this format, so the digits stand in it bare.
QByteArray numberCell(const QByteArray &digits)
{
    return R"(<c r="A1"><v>)" + digits + "</v></c>";
}

} // namespace

void WorkbookAutomationTest::cellsAsExcelKeepsThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("cell");

    QTest::newRow("whole number") << "12500" << numberCell("12500");
    QTest::newRow("negative number") << "-1" << numberCell("-1");
    QTest::newRow("zero") << "0" << numberCell("0");
    // Excel keeps 15 significant digits. A number of 16 would come back with its last digit
    // changed, so the next row expects text.
    QTest::newRow("15 digits") << "123456789012345" << numberCell("123456789012345");
    QTest::newRow("16 digits stay text") << "1234567890123456" << textCell("1234567890123456");
    // As a number this would read back as 7, and "-0" below as 0. A text becomes a number cell
    // only if the number gives the same text again.
    QTest::newRow("leading zero stays text") << "007" << textCell("007");
    QTest::newRow("minus zero stays text") << "-0" << textCell("-0");
    QTest::newRow("date-like stays text") << "01.02" << textCell("01.02");
    QTest::newRow("decimal comma stays text") << "1,5" << textCell("1,5");
    QTest::newRow("grouped digits stay text") << "12 500" << textCell("12 500");
    QTest::newRow("plus sign stays text") << "+1" << textCell("+1");
    // An inline string is not calculated: the sheet shows the four characters =1+1 and not 2. The
    // two rows after this one rest on the same rule.
    QTest::newRow("formula stays text") << "=1+1" << textCell("=1+1");
    QTest::newRow("DDE stays text") << "=cmd|' C calc'!A0" << textCell("=cmd|' C calc'!A0");
    QTest::newRow("at sign stays text") << "@SUM(A1)" << textCell("@SUM(A1)");
    QTest::newRow("own apostrophe kept") << "'007" << textCell("'007");
    // Quotes need escaping only inside attributes, so in the content of an element they stay as
    // they are.
    QTest::newRow("markup") << "& < > \" '" << textCell("&amp; &lt; &gt; \" '");
    QTest::newRow("spaces around") << " Зенит " << textCell(" Зенит ");
    // In a sheet's strings _xHHHH_ stands for the character with that hexadecimal code, so this
    // text written plainly would be read as "A". Writing its first underscore as _x005F_, the code
    // of the underscore itself, keeps the text.
    QTest::newRow("escape form escaped") << "_x0041_" << textCell("_x005F_x0041_");
    // Each form is escaped by itself, and small hexadecimal letters count as well: the underscore
    // before x005F and the one before xd800 both become _x005F_, while the closing underscores
    // stay.
    QTest::newRow("escape forms in a text")
        << "a_x005F_b_xd800_" << textCell("a_x005F_x005F_b_x005F_xd800_");
    // Four near misses that must stay untouched: a capital X, a G that is no hexadecimal digit,
    // three digits in place of four, and no closing underscore.
    QTest::newRow("no escape form")
        << "_X0041_ _x00G1_ _x041_ _x0041" << textCell("_X0041_ _x00G1_ _x041_ _x0041");
    // An XML parser turns a bare carriage return into a line feed, so it has to go in as an escape
    // form.
    QTest::newRow("carriage return") << "Имя\rФам" << textCell("Имя_x000D_Фам");
    // XML 1.0 allows neither of these two characters in a document, not even as a character
    // reference, which leaves the escape form.
    QTest::newRow("U+FFFE and U+FFFF")
        << QString::fromUtf16(u"а\uFFFE\uFFFFб") << textCell("а_xFFFE__xFFFF_б");
    // Two UTF-16 units must join into one UTF-8 sequence of four bytes. Converting each unit alone
    // would give bytes that are not valid UTF-8.
    QTest::newRow("emoji") << QString::fromUtf16(u"\U0001F600") << textCell("\xF0\x9F\x98\x80");
}

// What the workbook holds for a grid text: a number cell for a whole number, else the text,
// kept as the text it is by every reader.
void WorkbookAutomationTest::cellsAsExcelKeepsThem()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, cell);

    exportToExcel(
        *m_automation, 1, 1, [&text](int, int) { return text; }, noProgress, [] {});
    QCOMPARE(m_program->opened.size(), 1);
    // Compares the whole content of the row, so a stray attribute or a second cell fails as well.
    QCOMPARE(sheetRows(m_program->opened[0]), R"(<row r="1">)" + cell + "</row>");
}

// Rows of long texts, each piece of the sheet ending where its bytes run out, read back whole.
void WorkbookAutomationTest::longCellsCrossPieces()
{
    // 300 texts of at least 30000 letters, at two bytes a letter in UTF-8, make over 18,000,000
    // bytes, enough for the check against 16 MiB (16,777,216) below.
    const int32_t rows = 300;
    const auto cell = [](int column, int row) {
        // Each text is one letter longer than the one before, so the rows differ in bytes and a
        // piece does not end at the same place in each. The longest has 30299 letters, still under
        // the 32767 a cell holds.
        return column == 0 ? QString(30000 + row, QChar(u'а' + row % 32)) : QString::number(row);
    };
    exportToExcel(*m_automation, rows, 2, cell, noProgress, [] {});
    QCOMPARE(m_program->opened.size(), 1);

    const QByteArray xml = sheetRows(m_program->opened[0]);
    QVERIFY(xml.size() > 16 << 20);
    // Walks through the sheet row by row. Since it must end exactly at the size of the XML,
    // nothing may be missing, doubled or left over between the rows or after the last.
    qsizetype at = 0;
    for (int row = 0; row < rows; ++row) {
        const QByteArray r = QByteArray::number(row + 1);
        const QByteArray expected = "<row r=\"" + r + R"("><c r="A)" + r +
                                    R"(" s="1" t="inlineStr"><is><t>)" + cell(0, row).toUtf8() +
                                    R"(</t></is></c><c r="B)" + r + "\"><v>" +
                                    QByteArray::number(row) + "</v></c></row>";
        // Names the row on failure instead of printing 60000 bytes. If the XML ends early, mid
        // gives a shorter piece, which fails the comparison and reads nothing past the end.
        QVERIFY2(xml.mid(at, expected.size()) == expected, qPrintable(QString::number(row)));
        at += expected.size();
    }
    QCOMPARE(at, xml.size());
}

void WorkbookAutomationTest::writerCountsUtf16Units_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fits");

    // An emoji is one character but two UTF-16 units. The last two rows both have 16384
    // characters, so counting characters could not tell them apart: 16383 * 2 + 1 = 32767 units
    // fit, 16384 * 2 = 32768 do not.
    const QString emoji = QString::fromUtf16(u"\U0001F600");
    QTest::newRow("32767 Cyrillic letters") << QString(32767, u'я') << true;
    QTest::newRow("32768 Cyrillic letters") << QString(32768, u'я') << false;
    QTest::newRow("16383 emoji and a letter: 32767 units") << emoji.repeated(16383) + "я" << true;
    QTest::newRow("16384 emoji: 32768 units") << emoji.repeated(16384) << false;
}

// The workbook's own guard, for arrays put without the export's check.
void WorkbookAutomationTest::writerCountsUtf16Units()
{
    QFETCH(QString, text);
    QFETCH(bool, fits);

    // Goes down the object model by hand, from the application to one cell, and puts the text
    // there directly, so only the workbook's own check can refuse it.
    const auto application = m_automation->create(ExcelApplication);
    const auto workbook = application->call(u"WorkBooks", InvokeKind::Method, {})
                              ->call(u"Add", InvokeKind::Method, {});
    const Argument one[] = {int32_t(1)};
    const auto sheet = workbook->call(u"WorkSheets", InvokeKind::PropertyGet, one);
    const Argument corner[] = {int32_t(1), int32_t(1)};
    const auto cell = sheet->call(u"Cells", InvokeKind::PropertyGet, corner);
    TextArray texts(1, 1);
    texts.append(text.toStdU16String());
    // The argument holds a pointer to texts, which therefore has to live until the call is over.
    const Argument value[] = {TextArrayRef{&texts}};
    QString error;
    try {
        cell->call(u"Value", InvokeKind::PropertyPut, value);
    } catch (const AutomationError &e) {
        error = e.text();
    }
    // An empty error stands for a call that went through, so one comparison catches both a refused
    // text that fits and an accepted one that does not.
    QVERIFY2(fits == error.isEmpty(), qPrintable(error.left(200)));
    if (!fits)
        QVERIFY2(error.endsWith(": в ячейке больше 32767 знаков, столько лист не вмещает."),
                 qPrintable(error));
}

void WorkbookAutomationTest::writeFailureSaysWhatHappened_data()
{
    QTest::addColumn<qsizetype>("cellLength");
    QTest::addColumn<rlim_t>("fileSizeLimit");
    QTest::addColumn<QString>("reason");

    // 2000 rows of 14 cells need far more than 2048 bytes, so the limit is met while the workbook
    // is being written. The cell length is kept small to leave the limit as the only cause.
    QTest::newRow("file size limit")
        << qsizetype(10) << rlim_t(2048) << "файл превысил допустимый размер";
}

void WorkbookAutomationTest::writeFailureSaysWhatHappened()
{
    QFETCH(qsizetype, cellLength);
    QFETCH(rlim_t, fileSizeLimit);
    QFETCH(QString, reason);

    // One cell, in column 2 of row 1, takes its length from the data row; the others hold their
    // column and row.
    const auto cell = [cellLength](int column, int row) {
        return column == 2 && row == 1 ? QString(cellLength, u'я')
                                       : QStringLiteral("%1:%2").arg(column).arg(row);
    };
    const QStringList filesBefore = QDir(m_temp.path()).entryList(QDir::Files);
    // Past the limit a write fails with EFBIG instead of raising SIGXFSZ.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit oldLimit{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
    rlimit limit = oldLimit;
    // Lowers only the soft limit. The hard one stays, so the process may raise the soft limit back
    // afterwards without special rights.
    limit.rlim_cur = fileSizeLimit;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    QString text;
    try {
        exportToExcel(*m_automation, 2000, 14, cell, noProgress, [] {});
    } catch (const AutomationError &error) {
        text = error.text();
    }
    // The limit and the signal handler go back before the outcome is checked, because a failed
    // check returns from the function at once and would leave both in force for the tests that
    // follow.
    setrlimit(RLIMIT_FSIZE, &oldLimit);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY2(text.startsWith("Не удалось записать книгу \"" + m_temp.path()), qPrintable(text));
    QVERIFY2(text.endsWith("\": " + reason + "."), qPrintable(text));
    QVERIFY(m_program->opened.isEmpty());
    // The half-written workbook goes too.
    QCOMPARE(QDir(m_temp.path()).entryList(QDir::Files), filesBefore);
}

// Each row calls one member of one object and names the error code it must fail with. The
// arguments are words parted by spaces, which the test turns into values: "2x3" is an array of
// texts, "&1" an integer by reference, "cell" and "workbook" are objects.
void WorkbookAutomationTest::callsOutsideTheModelFail_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("member");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<int>("code");

    const int method = int(InvokeKind::Method);
    const int get = int(InvokeKind::PropertyGet);
    const int put = int(InvokeKind::PropertyPut);
    using namespace AutomationCode;
    QTest::newRow("unknown member") << "application"
                                    << "Quit" << method << "" << UnknownName;
    // The name is known but not for this kind of call, hence MemberNotFound, as for Add as a put
    // below. UnknownName is for a name the object does not have at all.
    QTest::newRow("Visible read") << "application"
                                  << "Visible" << get << "" << MemberNotFound;
    // The integer 0 is not taken for false: the property wants a real bool.
    QTest::newRow("EnableEvents with an integer") << "application"
                                                  << "EnableEvents" << put << "0" << TypeMismatch;
    QTest::newRow("Add with an argument") << "workbooks"
                                          << "Add" << method << "1" << BadParamCount;
    QTest::newRow("Add as a put") << "workbooks"
                                  << "Add" << put << "true" << MemberNotFound;
    QTest::newRow("second worksheet") << "workbook"
                                      << "WorkSheets" << get << "2" << BadIndex;
    // Rows and columns count from 1, and the row comes first.
    QTest::newRow("Cells in row 0") << "worksheet"
                                    << "Cells" << get << "0 1" << BadIndex;
    // A sheet has 1048576 rows, so this is the first row past its end. The integers go by
    // reference here, so that form is checked against the bounds too.
    QTest::newRow("Cells below the sheet") << "worksheet"
                                           << "Cells" << get << "&1048577 &1" << BadIndex;
    QTest::newRow("Range to a workbook") << "worksheet"
                                         << "Range" << get << "cell workbook" << TypeMismatch;
    // The range runs from row 1, column 1 to row 2, column 3 and so takes an array of 2x3 only.
    QTest::newRow("Value of another size") << "range"
                                           << "Value" << put << "3x3" << BadIndex;
    // The array has the size the range would take, so the size cannot be the cause: a worksheet
    // has no Value.
    QTest::newRow("Value of a worksheet") << "worksheet"
                                          << "Value" << put << "2x3" << UnknownName;
}

void WorkbookAutomationTest::callsOutsideTheModelFail()
{
    QFETCH(QString, target);
    QFETCH(QString, member);
    QFETCH(int, kind);
    QFETCH(QString, arguments);
    QFETCH(int, code);

    // Makes a call that must give an object. It stops the run with qFatal because QVERIFY returns
    // without a value, which a lambda with a result cannot do.
    const auto one = [](AutomationObject &object, std::u16string_view name,
                        std::initializer_list<Argument> args, InvokeKind how) {
        auto result = object.call(name, how, args);
        if (!result)
            qFatal("no object");
        return result;
    };
    // These objects stay in locals to the end of the test, since the map below and the ObjectRef
    // arguments hold only plain pointers to them.
    const auto application = m_automation->create(ExcelApplication);
    const auto workbooks = one(*application, u"WorkBooks", {}, InvokeKind::Method);
    const auto workbook = one(*workbooks, u"Add", {}, InvokeKind::Method);
    const auto sheet = one(*workbook, u"WorkSheets", {int32_t(1)}, InvokeKind::PropertyGet);
    const auto first = one(*sheet, u"Cells", {int32_t(1), int32_t(1)}, InvokeKind::PropertyGet);
    const auto last = one(*sheet, u"Cells", {int32_t(2), int32_t(3)}, InvokeKind::PropertyGet);
    const auto range = one(*sheet, u"Range", {ObjectRef{first.get()}, ObjectRef{last.get()}},
                           InvokeKind::PropertyGet);
    const std::map<QString, AutomationObject *> targets = {{"application", application.get()},
                                                           {"workbooks", workbooks.get()},
                                                           {"workbook", workbook.get()},
                                                           {"worksheet", sheet.get()},
                                                           {"range", range.get()}};

    std::vector<int32_t> integers;
    // The arguments point at elements of integers and arrays, so neither vector may move its
    // elements while it grows. No row passes more than two arguments, well within the room for
    // eight.
    integers.reserve(8);
    std::vector<TextArray> arrays;
    arrays.reserve(8);
    std::vector<Argument> values;
    // SkipEmptyParts makes an empty string mean no arguments. Without it the split would give one
    // empty word, which toInt turns into 0, and Quit would be called with an argument.
    for (const QString &token : arguments.split(' ', Qt::SkipEmptyParts)) {
        if (token == "true")
            values.push_back(true);
        else if (token == "cell")
            values.push_back(ObjectRef{first.get()});
        else if (token == "workbook")
            values.push_back(ObjectRef{workbook.get()});
        else if (token.contains('x'))
            values.push_back(TextArrayRef{&arrays.emplace_back(token.section('x', 0, 0).toInt(),
                                                               token.section('x', 1).toInt())});
        else if (token.startsWith('&'))
            values.push_back(IntegerRef{&integers.emplace_back(token.mid(1).toInt())});
        else
            values.push_back(int32_t(token.toInt()));
    }

    try {
        // A misspelled target makes at throw std::out_of_range, which is not caught below, so it
        // cannot pass for the expected failure.
        targets.at(target)->call(member.toStdU16String(), InvokeKind(kind), values);
        QFAIL("the call went through");
    } catch (const AutomationError &error) {
        QCOMPARE(error.code(), code);
        QVERIFY2(error.text().contains('"' + member + '"'), qPrintable(error.text()));
    }
    // A failed call leaves the workbook as it was: nothing is shown or written.
    QVERIFY(m_program->opened.isEmpty());
}

void WorkbookAutomationTest::onlyExcelIsThere()
{
    QVERIFY(m_automation->isInstalled(u"Excel.Application"));
    QVERIFY(!m_automation->isInstalled(u"Word.Application"));
    // The same automation has to change its answer as soon as the program does, so the answer may
    // not be kept from the first question.
    m_program->registered = false;
    QVERIFY(!m_automation->isInstalled(u"Excel.Application"));

    try {
        m_automation->create(u"Word.Application");
        QFAIL("Word was created");
    } catch (const AutomationError &error) {
        QCOMPARE(error.text(), "Класс не зарегистрирован, ProgID: \"Word.Application\"");
        QCOMPARE(error.code(), AutomationCode::ClassNotRegistered);
    }
}

void WorkbookAutomationTest::registeredProgramFromMimeDefaults()
{
    if (QStandardPaths::findExecutable("xdg-mime").isEmpty())
        QSKIP("xdg-mime is not installed (scripts/install-deps installs xdg-utils)");
    // xdg-mime picks its way of asking by these variables. With them unset it takes the general
    // one, which reads mimeapps.list.
    for (const char *name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                             "GNOME_DESKTOP_SESSION_ID", "XDG_MENU_PREFIX"})
        qunsetenv(name);
    QTemporaryDir desktop;
    const QString config = desktop.filePath("config");
    const QString data = desktop.filePath("data");
    QDir().mkpath(config);
    QDir().mkpath(data);
    // Both the user's and the system's lookup folders point at empty ones, so programs installed
    // on this machine do not count and the first answer must be no.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(config));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(data));

    DesktopSpreadsheetProgram program;
    QVERIFY(!program.isRegistered());

    writeFile(data + "/applications/test-calc.desktop",
              "[Desktop Entry]\nType=Application\nName=Test Calc\nExec=true %f\n"
              "MimeType=application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;\n");
    // The default only names a desktop file. That file has to be found under applications in a
    // data folder, which is why it was written first.
    writeFile(config + "/mimeapps.list",
              "[Default Applications]\n"
              "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet="
              "test-calc.desktop\n");
    QVERIFY(program.isRegistered());
}

namespace {

// Stands outside the test because Qt takes a plain function as message handler, which cannot
// capture a local list.
QStringList warnings;

void keepWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings << text;
}

} // namespace

// The path reaches xdg-open as one argument that no shell reads. The program goes, at exit say,
// while xdg-open still runs: xdg-open runs on, and Qt has nothing to warn of.
void WorkbookAutomationTest::openerHandsOverThePathAsIs()
{
    QTemporaryDir bin;
    const QString record = bin.filePath("arguments");
    // The script sleeps for a second, so it is still running when the program object goes. Then it
    // records how many arguments it got and the first of them.
    writeFile(bin.filePath("xdg-open"),
              "#!/bin/sh\n/bin/sleep 1\nprintf '%s\\n' \"$#\" \"$1\" > '" +
                  QFile::encodeName(record) + "'\n",
              true);
    const QByteArray oldPath = qgetenv("PATH");
    // Put in front of the old PATH, so this xdg-open is found before an installed one.
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + oldPath);
    warnings.clear();
    const QtMessageHandler oldHandler = qInstallMessageHandler(keepWarnings);
    // A shell would run touch, end the command at the semicolon and take the quotes away, so any
    // shell on the way would change the recorded count or text. The file need not exist, as the
    // script only notes its name.
    const QString path = m_temp.filePath("Mercat $(touch x); rm -rf 'y' \"z\".xlsx");
    int failures = 0;
    {
        DesktopSpreadsheetProgram program;
        QVERIFY(program.open(path, [&failures] { ++failures; }));
    }
    // Comes after the block, so that a warning from the destructor of program is caught too.
    qInstallMessageHandler(oldHandler);
    qputenv("PATH", oldPath);

    QCOMPARE(warnings, QStringList());
    // The script writes only after its sleep, so the test has to wait for the record. A size above
    // zero is asked for because the shell creates the file before printf fills it.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(record).size() > 0, 5000);
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), "1\n" + path + "\n");
    QCOMPARE(failures, 0);
}

void WorkbookAutomationTest::cellsReachTheFileAsTheyArrive()
{
    const int32_t rows = 10000;
    const QStringList filesBefore = QDir(m_temp.path()).entryList(QDir::Files);
    QStringList workbooksWhileReading;
    // Looks into the folder when the last cell of the last row is asked for, the latest moment at
    // which the sheet cannot be complete yet.
    const auto cell = [&](int column, int row) {
        if (row == rows - 1 && column == 13)
            workbooksWhileReading = QDir(m_temp.path()).entryList(QDir::Files);
        return QStringLiteral("%1:%2").arg(column).arg(row);
    };
    // Reports are expected after every 4096 rows and at the end. The first row is the header, so
    // 4096 rows are 4095 players, 8192 are 8191, and all 10000 are 9999.
    QList<int32_t> progress;
    exportToExcel(
        *m_automation, rows, 14, cell,
        [&](int32_t row, int32_t all) {
            QCOMPARE(all, rows - 1);
            progress << row;
        },
        [] {});

    // Players, the header row left out.
    QCOMPARE(progress, (QList<int32_t>{4095, 8191, 9999}));
    // Nothing under a workbook's name until the workbook is whole, and only it afterwards.
    QCOMPARE(workbooksWhileReading, filesBefore);
    QCOMPARE(m_program->opened.size(), 1);
    QStringList filesAfter = filesBefore;
    filesAfter << QFileInfo(m_program->opened[0]).fileName();
    // entryList gives names in sorted order, so the added one has to be moved to its place before
    // the lists are compared.
    filesAfter.sort();
    QCOMPARE(QDir(m_temp.path()).entryList(QDir::Files), filesAfter);
}

// Another instance takes the workbook's name while the workbook is written: it takes the next.
void WorkbookAutomationTest::racingExportsKeepBothWorkbooks()
{
    auto otherProgram = std::make_unique<StandInProgram>();
    // Taken before the move; it stays good as long as otherInstance keeps the program.
    const StandInProgram &other = *otherProgram;
    WorkbookAutomation otherInstance(std::move(otherProgram));
    // A folder of its own, which the workbooks of the tests before leave empty.
    QTemporaryDir folder;
    qputenv("TMPDIR", QFile::encodeName(folder.path()));
    QStringList triedNames;
    // Called with each name just before it is taken. On the first call the other instance runs a
    // whole export and gets that name, so this export has to come back with a second one. Without
    // the check of the size, the other instance would export again on that second call.
    m_automation->setBeforeNaming([&](const QString &path) {
        triedNames << QFileInfo(path).fileName();
        if (triedNames.size() == 1)
            exportToExcel(
                otherInstance, 1, 1, [](int, int) { return QStringLiteral("второй"); }, noProgress,
                [] {});
    });
    // Both exports fall within one second, so both start from the same name.
    while (QTime::currentTime().msec() > 500)
        QTest::qSleep(10);
    exportToExcel(
        *m_automation, 1, 1, [](int, int) { return QStringLiteral("первый"); }, noProgress, [] {});

    QCOMPARE(other.opened.size(), 1);
    // value gives an empty string if the hook never ran, so the check fails where an index would
    // read past the end of the list.
    QCOMPARE(QFileInfo(other.opened[0]).fileName(), triedNames.value(0));
    QCOMPARE(triedNames.size(), 2);
    // Cuts off the five characters of ".xlsx" and puts the counter before the extension.
    QCOMPARE(triedNames[1], triedNames[0].chopped(5) + "-2.xlsx");
    QCOMPARE(m_program->opened, QStringList{folder.filePath(triedNames[1])});
    QVERIFY(sheetRows(other.opened[0]).contains("второй"));
    QVERIFY(sheetRows(m_program->opened[0]).contains("первый"));
    // '-' sorts before '.', so the name with "-2" comes first in the folder and the reversed order
    // is the one in which the names were tried. The comparison also shows that no third file is
    // left.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files, QDir::Name | QDir::Reversed), triedNames);
}

void WorkbookAutomationTest::missingTmpdirFallsBackToSystemFolder()
{
    // This folder is never created, so TMPDIR names a place where no workbook can be written.
    qputenv("TMPDIR", QFile::encodeName(m_temp.filePath("missing")));
    exportToExcel(
        *m_automation, 1, 14, [](int, int) { return QStringLiteral("x"); }, noProgress, [] {});

    QCOMPARE(m_program->opened.size(), 1);
    const QFileInfo workbook(m_program->opened[0]);
    QVERIFY(workbook.isFile());
    QCOMPARE(workbook.dir(), QDir("/tmp"));
    // The file lies outside m_temp, so nothing else would remove it.
    QFile::remove(workbook.filePath());
}

void WorkbookAutomationTest::refusedOpeningNamesTheWorkbook()
{
    QList<QString> late;
    m_automation->reportLateFailures(
        [&late](const AutomationError &error) { late << error.text(); });
    // Gives the message of a failed export, or an empty string when the export went through.
    const auto exportOne = [this] {
        QString text;
        try {
            exportToExcel(
                *m_automation, 2, 14, [](int, int) { return QStringLiteral("x"); }, noProgress,
                [] {});
        } catch (const AutomationError &error) {
            text = error.text();
        }
        return text;
    };
    const auto said = [](const QString &path) {
        return "Ни одна программа не открыла книгу. Она сохранена в файле \"" + path + "\".";
    };

    // At once, while the export is still on.
    m_program->refuses = true;
    const QString atOnce = exportOne();
    QCOMPARE(atOnce, said(m_program->opened.value(0)));
    // Only after the export: the report goes where the window said.
    m_program->refuses = false;
    QCOMPARE(exportOne(), QString());
    QVERIFY(late.isEmpty());
    m_program->failedLater();
    QCOMPARE(late, QList<QString>{said(m_program->opened.value(1))});
    // The workbooks stay where the messages say.
    for (const QString &path : m_program->opened)
        QVERIFY(QFileInfo(path).size() > 1000);
}

void WorkbookAutomationTest::desktopThatFailsIsNamed_data()
{
    // The first two columns are the bodies of the scripts, an empty one meaning that the script is
    // not written at all. An empty said means that no error may be thrown.
    QTest::addColumn<QByteArray>("xdgMime");
    QTest::addColumn<QByteArray>("xdgOpen");
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("openedAtOnce");
    QTest::addColumn<bool>("failsLater");

    // The half second in the message is the limit of 500 ms the test gives to the program. exec
    // puts sleep in the shell's place, so ending the process ends the sleep with it.
    QTest::newRow("xdg-mime hangs") << QByteArray("exec /bin/sleep 30") << QByteArray()
                                    << "Рабочий стол не ответил, какой программой открывать "
                                       "книги: xdg-mime молчал 0.5 с."
                                    << false << false;
    QTest::newRow("xdg-open is missing")
        << QByteArray("echo calc.desktop") << QByteArray() << QString() << false << false;
    // open still returns true, because xdg-open did start. Its exit code reaches the caller only
    // through the callback.
    QTest::newRow("xdg-open fails at once")
        << QByteArray("echo calc.desktop") << QByteArray("exit 4") << QString() << true << true;
    // The window does not wait for it: the failure comes after the call has returned.
    QTest::newRow("xdg-open fails after a second")
        << QByteArray("echo calc.desktop") << QByteArray("/bin/sleep 1; exit 3") << QString()
        << true << true;
    // It may run the program itself until the program is closed.
    QTest::newRow("xdg-open keeps running")
        << QByteArray("echo calc.desktop") << QByteArray("exec /bin/sleep 30") << QString() << true
        << false;
}

void WorkbookAutomationTest::desktopThatFailsIsNamed()
{
    QFETCH(QByteArray, xdgMime);
    QFETCH(QByteArray, xdgOpen);
    QFETCH(QString, said);
    QFETCH(bool, openedAtOnce);
    QFETCH(bool, failsLater);

    QTemporaryDir bin;
    writeFile(bin.filePath("xdg-mime"), "#!/bin/sh\n" + xdgMime + "\n", true);
    if (!xdgOpen.isEmpty())
        writeFile(bin.filePath("xdg-open"), "#!/bin/sh\n" + xdgOpen + "\n", true);
    const QByteArray oldPath = qgetenv("PATH");
    // Replaces PATH instead of adding to it, so the machine's own xdg tools cannot step in where a
    // script is left out. This is why the scripts call sleep by its full path.
    qputenv("PATH", QFile::encodeName(bin.path()));

    DesktopSpreadsheetProgram program(500);
    QString text;
    bool opened = false;
    int failures = 0;
    try {
        // A desktop that gives no answer must show as an AutomationError: a plain false would fail
        // here.
        QVERIFY(program.isRegistered());
        opened = program.open(m_temp.filePath("Mercat.xlsx"), [&failures] { ++failures; });
    } catch (const AutomationError &error) {
        text = error.text();
    }
    qputenv("PATH", oldPath);
    // Every text starts with an empty one, so startsWith alone would let an unexpected error pass
    // in the rows that expect none.
    QVERIFY2(said.isEmpty() ? text.isEmpty() : text.startsWith(said), qPrintable(text));
    QCOMPARE(opened, openedAtOnce);
    // Even an xdg-open that fails at once may not report before open has returned. The waits below
    // run the event loop and give the report its time.
    QCOMPARE(failures, 0);
    // The watch gives up after two seconds; a little longer shows that nothing came.
    if (failsLater)
        QTRY_COMPARE_WITH_TIMEOUT(failures, 1, 5000);
    else
        QTest::qWait(opened ? DesktopSpreadsheetProgram::OpeningMilliseconds + 500 : 0);
    // Checked again after the wait: one report where one is due, and none for an xdg-open that is
    // still running, which counts as a workbook opened.
    QCOMPARE(failures, failsLater ? 1 : 0);
}

QTEST_GUILESS_MAIN(WorkbookAutomationTest)
#include "WorkbookAutomationTest.moc"
