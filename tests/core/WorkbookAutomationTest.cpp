// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkbookAutomation.h"

#include "ExcelExportCalls.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

QString qt(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), text.size());
}

// Stands in for the desktop's program and keeps the files it was handed.
struct StandInProgram final : SpreadsheetProgram
{
    bool registered = true;
    QString refusal;
    QStringList opened;

    bool isRegistered() override { return registered; }
    QString open(const QString &path) override
    {
        opened << path;
        return refusal;
    }
};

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

class WorkbookAutomationTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void visibleWritesNewWorkbookAndOpensIt();
    void writeFailureSaysWhatHappened_data();
    void writeFailureSaysWhatHappened();
    void callsOutsideTheModelFail_data();
    void callsOutsideTheModelFail();
    void onlyExcelIsThere();
    void registeredProgramFromMimeDefaults();
    void openerHandsOverThePathAsIs();
    void cellsReachTheFileAsTheyArrive();
    void missingTmpdirFallsBackToSystemFolder();
    void refusedOpeningNamesTheWorkbook();
    void desktopThatFailsIsNamed_data();
    void desktopThatFailsIsNamed();

private:
    QTemporaryDir m_temp;
    QByteArray m_oldTmpdir;
    StandInProgram *m_program = nullptr;
    std::unique_ptr<WorkbookAutomation> m_automation;
};

void WorkbookAutomationTest::init()
{
    QVERIFY(m_temp.isValid());
    m_oldTmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    auto program = std::make_unique<StandInProgram>();
    m_program = program.get();
    m_automation = std::make_unique<WorkbookAutomation>(std::move(program));
}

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
    exportToExcel(*m_automation, 3, 14, cell, noProgress, [&] { ++shown; });
    exportToExcel(*m_automation, 1, 14, cell, noProgress, [&] { ++shown; });

    QCOMPARE(shown, 2);
    QCOMPARE(m_program->opened.size(), 2);
    QVERIFY(m_program->opened[0] != m_program->opened[1]);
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

void WorkbookAutomationTest::writeFailureSaysWhatHappened_data()
{
    QTest::addColumn<qsizetype>("cellLength");
    QTest::addColumn<rlim_t>("fileSizeLimit");
    QTest::addColumn<QString>("reason");

    QTest::newRow("file size limit")
        << qsizetype(10) << rlim_t(2048) << "файл превысил допустимый размер";
    QTest::newRow("cell over 32767 characters")
        << qsizetype(32768) << RLIM_INFINITY
        << "в ячейке больше 32767 знаков, столько лист не вмещает";
}

void WorkbookAutomationTest::writeFailureSaysWhatHappened()
{
    QFETCH(qsizetype, cellLength);
    QFETCH(rlim_t, fileSizeLimit);
    QFETCH(QString, reason);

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
    limit.rlim_cur = fileSizeLimit;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    QString text;
    try {
        exportToExcel(*m_automation, 2000, 14, cell, noProgress, [] {});
    } catch (const AutomationError &error) {
        text = qt(error.text());
    }
    setrlimit(RLIMIT_FSIZE, &oldLimit);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY2(text.startsWith("Не удалось записать книгу \"" + m_temp.path()), qPrintable(text));
    QVERIFY2(text.endsWith("\": " + reason + "."), qPrintable(text));
    QVERIFY(m_program->opened.isEmpty());
    // The half-written workbook goes too.
    QCOMPARE(QDir(m_temp.path()).entryList(QDir::Files), filesBefore);
}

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
    QTest::newRow("Visible read") << "application"
                                  << "Visible" << get << "" << MemberNotFound;
    QTest::newRow("EnableEvents with an integer") << "application"
                                                  << "EnableEvents" << put << "0" << TypeMismatch;
    QTest::newRow("Add with an argument") << "workbooks"
                                          << "Add" << method << "1" << BadParamCount;
    QTest::newRow("Add as a put") << "workbooks"
                                  << "Add" << put << "true" << MemberNotFound;
    QTest::newRow("second worksheet") << "workbook"
                                      << "WorkSheets" << get << "2" << BadIndex;
    QTest::newRow("Cells in row 0") << "worksheet"
                                    << "Cells" << get << "0 1" << BadIndex;
    QTest::newRow("Cells below the sheet") << "worksheet"
                                           << "Cells" << get << "&1048577 &1" << BadIndex;
    QTest::newRow("Range to a workbook") << "worksheet"
                                         << "Range" << get << "cell workbook" << TypeMismatch;
    QTest::newRow("Value of another size") << "range"
                                           << "Value" << put << "3x3" << BadIndex;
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

    const auto one = [](AutomationObject &object, std::u16string_view name,
                        std::initializer_list<Argument> args, InvokeKind how) {
        auto result = object.call(name, how, args);
        if (!result)
            qFatal("no object");
        return result;
    };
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
    integers.reserve(8);
    std::vector<TextArray> arrays;
    arrays.reserve(8);
    std::vector<Argument> values;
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
        targets.at(target)->call(member.toStdU16String(), InvokeKind(kind), values);
        QFAIL("the call went through");
    } catch (const AutomationError &error) {
        QCOMPARE(error.code(), code);
        QVERIFY2(qt(error.text()).contains('"' + member + '"'), qPrintable(qt(error.text())));
    }
    // A failed call leaves the workbook as it was: nothing is shown or written.
    QVERIFY(m_program->opened.isEmpty());
}

void WorkbookAutomationTest::onlyExcelIsThere()
{
    QVERIFY(m_automation->isInstalled(u"Excel.Application"));
    QVERIFY(!m_automation->isInstalled(u"Word.Application"));
    m_program->registered = false;
    QVERIFY(!m_automation->isInstalled(u"Excel.Application"));

    try {
        m_automation->create(u"Word.Application");
        QFAIL("Word was created");
    } catch (const AutomationError &error) {
        QCOMPARE(qt(error.text()), "Класс не зарегистрирован, ProgID: \"Word.Application\"");
        QCOMPARE(error.code(), AutomationCode::ClassNotRegistered);
    }
}

void WorkbookAutomationTest::registeredProgramFromMimeDefaults()
{
    if (QStandardPaths::findExecutable("xdg-mime").isEmpty())
        QSKIP("xdg-mime is not installed (scripts/install-deps installs xdg-utils)");
    for (const char *name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                             "GNOME_DESKTOP_SESSION_ID", "XDG_MENU_PREFIX"})
        qunsetenv(name);
    QTemporaryDir desktop;
    const QString config = desktop.filePath("config");
    const QString data = desktop.filePath("data");
    QDir().mkpath(config);
    QDir().mkpath(data);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(config));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(data));

    DesktopSpreadsheetProgram program;
    QVERIFY(!program.isRegistered());

    writeFile(data + "/applications/test-calc.desktop",
              "[Desktop Entry]\nType=Application\nName=Test Calc\nExec=true %f\n"
              "MimeType=application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;\n");
    writeFile(config + "/mimeapps.list",
              "[Default Applications]\n"
              "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet="
              "test-calc.desktop\n");
    QVERIFY(program.isRegistered());
}

void WorkbookAutomationTest::openerHandsOverThePathAsIs()
{
    QTemporaryDir bin;
    const QString record = bin.filePath("arguments");
    writeFile(bin.filePath("xdg-open"),
              "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + QFile::encodeName(record) + "'\n",
              true);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + oldPath);

    const QString path = m_temp.filePath("Mercat $(touch x); rm -rf 'y' \"z\".xlsx");
    QCOMPARE(DesktopSpreadsheetProgram().open(path), QString());
    qputenv("PATH", oldPath);

    QTRY_VERIFY(QFileInfo(record).size() > 0);
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), "1\n" + path + "\n");
}

void WorkbookAutomationTest::cellsReachTheFileAsTheyArrive()
{
    const int32_t rows = 10000;
    const QStringList filesBefore = QDir(m_temp.path()).entryList(QDir::Files);
    QStringList workbooksWhileReading;
    const auto cell = [&](int column, int row) {
        if (row == rows - 1 && column == 13)
            workbooksWhileReading = QDir(m_temp.path()).entryList(QDir::Files);
        return QStringLiteral("%1:%2").arg(column).arg(row);
    };
    QList<int32_t> progress;
    exportToExcel(
        *m_automation, rows, 14, cell,
        [&](int32_t row, int32_t all) {
            QCOMPARE(all, rows);
            progress << row;
        },
        [] {});

    QCOMPARE(progress, (QList<int32_t>{4096, 8192, 10000}));
    // Nothing under a workbook's name until the workbook is whole, and only it afterwards.
    QCOMPARE(workbooksWhileReading, filesBefore);
    QCOMPARE(m_program->opened.size(), 1);
    QStringList filesAfter = filesBefore;
    filesAfter << QFileInfo(m_program->opened[0]).fileName();
    filesAfter.sort();
    QCOMPARE(QDir(m_temp.path()).entryList(QDir::Files), filesAfter);
}

void WorkbookAutomationTest::missingTmpdirFallsBackToSystemFolder()
{
    qputenv("TMPDIR", QFile::encodeName(m_temp.filePath("missing")));
    exportToExcel(
        *m_automation, 1, 14, [](int, int) { return QStringLiteral("x"); }, noProgress, [] {});

    QCOMPARE(m_program->opened.size(), 1);
    const QFileInfo workbook(m_program->opened[0]);
    QVERIFY(workbook.isFile());
    QCOMPARE(workbook.dir(), QDir("/tmp"));
    QFile::remove(workbook.filePath());
}

void WorkbookAutomationTest::refusedOpeningNamesTheWorkbook()
{
    m_program->refusal = QStringLiteral("xdg-open не открыл книгу (код завершения 4).");
    QString text;
    try {
        exportToExcel(
            *m_automation, 2, 14, [](int, int) { return QStringLiteral("x"); }, noProgress, [] {});
    } catch (const AutomationError &error) {
        text = qt(error.text());
    }
    QCOMPARE(m_program->opened.size(), 1);
    const QString path = m_program->opened[0];
    QCOMPARE(text, m_program->refusal + " Книга записана в файл \"" + path + "\".");
    // The workbook stays where the message says.
    QVERIFY(QFileInfo(path).size() > 1000);
}

void WorkbookAutomationTest::desktopThatFailsIsNamed_data()
{
    QTest::addColumn<QByteArray>("xdgMime");
    QTest::addColumn<QByteArray>("xdgOpen");
    QTest::addColumn<QString>("said");

    QTest::newRow("xdg-mime hangs") << QByteArray("exec /bin/sleep 30") << QByteArray()
                                    << "Рабочий стол не ответил, какой программой открывать "
                                       "книги: xdg-mime молчал 0.5 с.";
    QTest::newRow("xdg-open fails") << QByteArray("echo calc.desktop") << QByteArray("exit 4")
                                    << "xdg-open не открыл книгу (код завершения 4).";
    QTest::newRow("xdg-open is missing")
        << QByteArray("echo calc.desktop") << QByteArray() << "Не удалось запустить xdg-open";
    // It may run the program itself until the program is closed.
    QTest::newRow("xdg-open keeps running")
        << QByteArray("echo calc.desktop") << QByteArray("exec /bin/sleep 30") << QString();
}

void WorkbookAutomationTest::desktopThatFailsIsNamed()
{
    QFETCH(QByteArray, xdgMime);
    QFETCH(QByteArray, xdgOpen);
    QFETCH(QString, said);

    QTemporaryDir bin;
    writeFile(bin.filePath("xdg-mime"), "#!/bin/sh\n" + xdgMime + "\n", true);
    if (!xdgOpen.isEmpty())
        writeFile(bin.filePath("xdg-open"), "#!/bin/sh\n" + xdgOpen + "\n", true);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()));

    DesktopSpreadsheetProgram program(500);
    QString text;
    try {
        QVERIFY(program.isRegistered());
        text = program.open(m_temp.filePath("Mercat.xlsx"));
    } catch (const AutomationError &error) {
        text = qt(error.text());
    }
    qputenv("PATH", oldPath);
    QVERIFY2(said.isEmpty() ? text.isEmpty() : text.startsWith(said), qPrintable(text));
}

QTEST_GUILESS_MAIN(WorkbookAutomationTest)
#include "WorkbookAutomationTest.moc"
