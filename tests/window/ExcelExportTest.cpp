// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/Main.h"
#include "Main/PlayerGrid.h"
#include "Main/PlayerGridModel.h"
#include "PlayerFixture.h"
#include "WindowTestFixture.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <numeric>
#include <optional>

namespace {

QString qt(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), text.size());
}

QString qt(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// What the export did to the automation layer, and the window's state at each call.
struct Recorder
{
    QString failAt;
    bool installed = true;

    QStringList askedProgIds;
    QStringList calls;
    QStringList panels;
    QList<int> paints;
    std::optional<TextArray> values;
    int live = 0;
    int nextId = 1;
    std::function<QString()> panel;
    std::function<int()> paintCount;
    AutomationBackend::LateFailure lateFailure;

    void snapshot()
    {
        panels << panel();
        paints << paintCount();
    }
};

// One argument as the call log shows it; "&" marks a reference.
struct Describe
{
    QString operator()(bool value) const { return value ? "true" : "false"; }
    QString operator()(int32_t value) const { return QString::number(value); }
    QString operator()(IntegerRef ref) const { return "&" + QString::number(*ref.value); }
    QString operator()(ObjectRef ref) const;
    QString operator()(TextArrayRef ref) const
    {
        return QStringLiteral("&[%1 x %2]").arg(ref.array->rows()).arg(ref.array->columns());
    }
};

class RecordedObject final : public AutomationObject
{
public:
    explicit RecordedObject(Recorder &recorder)
        : id(recorder.nextId++)
        , m_recorder(recorder)
    {
        ++m_recorder.live;
    }
    ~RecordedObject() override { --m_recorder.live; }

    std::unique_ptr<AutomationObject> call(std::u16string_view member, InvokeKind kind,
                                           std::span<const Argument> arguments) override
    {
        QStringList texts;
        for (const Argument &argument : arguments)
            texts << std::visit(Describe(), argument);
        const QString kindName = kind == InvokeKind::Method        ? "method"
                                 : kind == InvokeKind::PropertyGet ? "get"
                                                                   : "put";
        const QString line =
            QStringLiteral("#%1.%2 %3(%4)").arg(id).arg(qt(member), kindName, texts.join(", "));
        m_recorder.snapshot();
        if (m_recorder.failAt == qt(member)) {
            m_recorder.calls << line + " failed";
            throw AutomationError(QStringLiteral("Книга защищена."), AutomationCode::Fail);
        }
        for (const Argument &argument : arguments) {
            if (const auto *array = std::get_if<TextArrayRef>(&argument)) {
                // Excel takes every text in during the put, as this does.
                m_recorder.values = *array->array;
                for (int32_t r = 1; r <= array->array->rows(); ++r) {
                    for (int32_t c = 1; c <= array->array->columns(); ++c)
                        array->array->at(r, c);
                }
            }
        }
        if (kind == InvokeKind::PropertyPut) {
            m_recorder.calls << line;
            return nullptr;
        }
        auto result = std::make_unique<RecordedObject>(m_recorder);
        m_recorder.calls << line + QStringLiteral(" -> #%1").arg(result->id);
        return result;
    }

    const int id;

private:
    Recorder &m_recorder;
};

QString Describe::operator()(ObjectRef ref) const
{
    return "&#" + QString::number(dynamic_cast<RecordedObject &>(*ref.object).id);
}

class RecordingAutomation final : public AutomationBackend
{
public:
    explicit RecordingAutomation(Recorder &recorder)
        : m_recorder(recorder)
    {}

    bool isInstalled(std::u16string_view progId) override
    {
        m_recorder.askedProgIds << qt(progId);
        return m_recorder.installed;
    }
    std::unique_ptr<AutomationObject> create(std::u16string_view progId) override
    {
        m_recorder.snapshot();
        if (m_recorder.failAt == "create") {
            m_recorder.calls << "create " + qt(progId) + " failed";
            throw AutomationError::creation(QStringLiteral("Сервер не отвечает"), progId,
                                            AutomationCode::Fail);
        }
        auto object = std::make_unique<RecordedObject>(m_recorder);
        m_recorder.calls << "create " + qt(progId) + " -> #1";
        return object;
    }

    void reportLateFailures(LateFailure report) override
    {
        m_recorder.lateFailure = std::move(report);
    }

private:
    Recorder &m_recorder;
};

QStringList expectedCalls(int rows)
{
    const QString r = QString::number(rows);
    return {"create Excel.Application -> #1",
            "#1.Application method() -> #2",
            "#2.EnableEvents put(false)",
            "#1.WorkBooks method() -> #3",
            "#3.Add method() -> #4",
            "#4.WorkSheets get(1) -> #5",
            "#5.Cells get(1, 1) -> #6",
            "#4.WorkSheets get(1) -> #7",
            "#7.Cells get(&" + r + ", &14) -> #8",
            "#4.WorkSheets get(1) -> #9",
            "#9.Range get(&#6, &#8) -> #10",
            "#10.Value put(&[" + r + " x 14])",
            "#1.Visible put(true)"};
}

// Counts the status bar's paints and keeps the progress text each of them showed.
class PaintCounter : public QObject
{
public:
    int count = 0;
    std::function<QString()> panel;
    QStringList painted;

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++count;
            painted << panel();
        }
        return false;
    }
};

} // namespace

class ExcelExportTest : public WindowTestFixture
{
    Q_OBJECT

private slots:
    void init();

    void exportsGridInTwelveCalls_data();
    void exportsGridInTwelveCalls();
    void failureEndsExport_data();
    void failureEndsExport();
    void missingProgramOnlySaysSo();
    void viewMustFitOneSheet_data();
    void viewMustFitOneSheet();
    void largeExportShowsItsProgress();
    void tooLongCellNamesThePlayer_data();
    void tooLongCellNamesThePlayer();
    void lateFailureIsShown();

private:
    QLabel *panel0() const { return m_form->findChild<QLabel *>("StatusPanel0"); }

    Recorder m_recorder;
    PaintCounter m_paints;
};

void ExcelExportTest::init()
{
    m_recorder = Recorder();
    m_paints.count = 0;
    m_paints.painted.clear();
    m_recorder.paintCount = [this] { return m_paints.count; };
    showForm([this](TFormMercat &form) {
        form.automation = std::make_unique<RecordingAutomation>(m_recorder);
        m_recorder.panel = [&form] { return form.panelText(0); };
        m_paints.panel = [&form] { return form.panelText(0); };
        form.findChild<QStatusBar *>("StatusBar1")->installEventFilter(&m_paints);
    });
}

void ExcelExportTest::exportsGridInTwelveCalls_data()
{
    QTest::addColumn<int>("players");
    QTest::addColumn<QList<int32_t>>("view");
    QTest::addColumn<QString>("header6");
    QTest::addColumn<QStringList>("firstColumn");

    QTest::newRow("no file: header only, A1:N1")
        << 0 << QList<int32_t>() << "Воз" << QStringList{"№"};
    QTest::newRow("empty view: header only, A1:N1")
        << 5 << QList<int32_t>() << "Воз" << QStringList{"№"};
    QList<int32_t> all(250);
    std::iota(all.begin(), all.end(), 0);
    QTest::newRow("250 players: A1:N251") << 250 << all << "Воз" << QStringList{"№", "1", "2", "3"};
    QTest::newRow("sorted view with its marker")
        << 5 << QList<int32_t>{4, 2, 0} << "Воз <" << QStringList{"№", "5", "3", "1"};
}

void ExcelExportTest::exportsGridInTwelveCalls()
{
    QFETCH(int, players);
    QFETCH(QList<int32_t>, view);
    QFETCH(QString, header6);
    QFETCH(QStringList, firstColumn);

    if (players > 0) {
        addPlayers(m_form->table(), players);
        m_form->table().ViewIdx = view;
        m_form->FindDataOut();
    }
    m_form->findChild<PlayerGridModel *>()->setHeaderText(6, header6);
    const int paintsBefore = m_paints.count;

    MessageBoxCatcher boxes;
    QTest::keyClick(m_form.get(), Qt::Key_F8);

    const int rows = int(view.size()) + 1;
    QCOMPARE(m_recorder.askedProgIds, QStringList{"Excel.Application"});
    QCOMPARE(m_recorder.calls, expectedCalls(rows));
    QVERIFY(boxes.shown.isEmpty());
    QCOMPARE(m_recorder.live, 0);

    // Panel 0 shows the export, painted at once, until just before Excel becomes visible.
    QCOMPARE(m_recorder.panels.size(), 13);
    for (int i = 0; i < 12; ++i)
        QCOMPARE(m_recorder.panels[i], "Экспорт ...");
    QCOMPARE(m_recorder.panels[12], QString());
    QVERIFY(m_recorder.paints[0] > paintsBefore);
    QVERIFY(m_recorder.paints[12] > m_recorder.paints[11]);
    QCOMPARE(m_form->panelText(0), QString());

    QVERIFY(m_recorder.values.has_value());
    const TextArray &values = *m_recorder.values;
    QCOMPARE(values.rows(), rows);
    QCOMPARE(values.columns(), 14);
    // Each text as Excel is to keep it: a whole number as it stands, any other text after the
    // apostrophe that keeps Excel from reading it, an empty cell empty.
    const PlayerGrid *grid = m_form->grid();
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= 14; ++c) {
            const QString text = qt(values.at(r, c));
            QCOMPARE(text.startsWith(u'\'') ? text.mid(1) : text, grid->cellText(c - 1, r - 1));
        }
        QCOMPARE(qt(values.at(r, 4)), QString());
    }
    const QStringList header = {"'№",   "'П",   "'Имя", "",    "'Страна", "'Клуб", "'" + header6,
                                "'Тал", "'Сил", "'Зд",  "'СВ", "'Цена",   "'ЗП",   "'Тур"};
    for (int c = 1; c <= 14; ++c)
        QCOMPARE(qt(values.at(1, c)), header[c - 1]);
    for (int r = 2; r <= firstColumn.size(); ++r)
        QCOMPARE(qt(values.at(r, 1)), firstColumn[r - 1]);
    if (rows > 1)
        QCOMPARE(qt(values.at(rows, 3)), "'" + m_form->table().NameArr[view.last()].toString());
}

void ExcelExportTest::failureEndsExport_data()
{
    QTest::addColumn<QString>("failAt");
    QTest::addColumn<int>("callsBefore");
    QTest::addColumn<QString>("message");
    QTest::newRow("creation") << "create" << 0
                              << "Сервер не отвечает, ProgID: \"Excel.Application\"";
    QTest::newRow("Add") << "Add" << 4 << "Книга защищена.";
    QTest::newRow("Value") << "Value" << 11 << "Книга защищена.";
}

void ExcelExportTest::failureEndsExport()
{
    QFETCH(QString, failAt);
    QFETCH(int, callsBefore);
    QFETCH(QString, message);

    addPlayers(m_form->table(), 3);
    m_form->FindDataOut();
    m_recorder.failAt = failAt;
    MessageBoxCatcher boxes;
    m_form->findChild<QToolButton *>("ToolButtonExcel")->click();

    QCOMPARE(m_recorder.calls.size(), callsBefore + 1);
    QCOMPARE(m_recorder.calls.mid(0, callsBefore), expectedCalls(4).mid(0, callsBefore));
    QVERIFY2(m_recorder.calls.last().endsWith(" failed"), qPrintable(m_recorder.calls.last()));
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].text, message);
    QCOMPARE(m_recorder.live, 0);
    QCOMPARE(m_form->panelText(0), "Экспорт ...");
    QVERIFY(m_form->isEnabled());
}

void ExcelExportTest::missingProgramOnlySaysSo()
{
    addPlayers(m_form->table(), 3);
    m_form->FindDataOut();
    panel0()->setText("Поиск ...");
    m_recorder.installed = false;

    MessageBoxCatcher boxes;
    m_form->findChild<QToolButton *>("ToolButtonExcel")->click();

    QCOMPARE(m_recorder.askedProgIds, QStringList{"Excel.Application"});
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].text, "Excel не установлен.");
    QCOMPARE(boxes.shown[0].icon, QMessageBox::NoIcon);
    QCOMPARE(boxes.shown[0].buttons, QMessageBox::Ok);
    QVERIFY(m_recorder.calls.isEmpty());
    QVERIFY(m_recorder.panels.isEmpty());
    QCOMPARE(m_form->panelText(0), "Поиск ...");
    QCOMPARE(m_form->panelText(3), "Игроков: 3");
}

void ExcelExportTest::viewMustFitOneSheet_data()
{
    QTest::addColumn<int>("players");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("message");
    const QString tooMany = "Лист вмещает не более 1048575 игроков; сузьте список поиском.";
    QTest::newRow("a full sheet") << 1048575 << true << QString();
    QTest::newRow("one row more") << 1048576 << true << tooMany;
    // Whether Excel is there is asked first.
    QTest::newRow("one row more, no Excel") << 1048576 << false << "Excel не установлен.";
}

void ExcelExportTest::viewMustFitOneSheet()
{
    QFETCH(int, players);
    QFETCH(bool, installed);
    QFETCH(QString, message);
    // The model's rules are checked on the other tests' small views; a million rows would take
    // the checker seconds.
    m_modelTester.reset();

    m_recorder.installed = installed;
    PlayerTable &table = m_form->table();
    appendPlayers(table, QList<Player>(players));
    table.showAllPlayers();
    m_form->FindDataOut();
    panel0()->setText("Поиск ...");

    MessageBoxCatcher boxes;
    QTest::keyClick(m_form.get(), Qt::Key_F8);

    if (message.isEmpty()) {
        QCOMPARE(m_recorder.calls, expectedCalls(players + 1));
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(m_recorder.values->rows(), players + 1);
        QCOMPARE(qt(m_recorder.values->at(players + 1, 1)), QString::number(players));
        return;
    }
    // Refused before anything starts: no automation object, no progress text.
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].text, message);
    QCOMPARE(m_recorder.askedProgIds, QStringList{"Excel.Application"});
    QVERIFY(m_recorder.calls.isEmpty());
    QCOMPARE(m_form->panelText(0), "Поиск ...");
    QCOMPARE(m_form->panelText(3), "Игроков: 1048576");
}

void ExcelExportTest::largeExportShowsItsProgress()
{
    addPlayers(m_form->table(), 10000);
    m_form->FindDataOut();
    m_form->exportProgressMilliseconds = 0;
    m_paints.painted.clear();

    MessageBoxCatcher boxes;
    QTest::keyClick(m_form.get(), Qt::Key_F8);

    QVERIFY(boxes.shown.isEmpty());
    // Each window of rows read is painted at once, up to the last row; the panel is cleared
    // when the workbook is shown.
    // Players are counted, digits grouped with no-break spaces.
    QCOMPARE(m_paints.painted, (QStringList{"Экспорт ...", "Экспорт ... 4\u00A0095 из 10\u00A0000",
                                            "Экспорт ... 8\u00A0191 из 10\u00A0000",
                                            "Экспорт ... 10\u00A0000 из 10\u00A0000", ""}));
    QCOMPARE(m_recorder.calls, expectedCalls(10001));
}

void ExcelExportTest::tooLongCellNamesThePlayer_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("club");
    QTest::addColumn<QString>("message");

    const QString emoji = QString::fromUtf16(u"\U0001F600");
    const QString tail = ": в ячейке больше 32767 знаков, столько лист не вмещает";
    QTest::newRow("long name, cut in the message")
        << QString(32768, u'я') << "Зенит"
        << "Игрок № 2 \"" + QString(40, u'я') + "…\", столбец \"Имя\"" + tail;
    QTest::newRow("long name, cut before an emoji across the cut")
        << QString(39, u'я') + emoji.repeated(16384) << "Зенит"
        << "Игрок № 2 \"" + QString(39, u'я') + "…\", столбец \"Имя\"" + tail;
    QTest::newRow("long name, an emoji kept whole at the cut")
        << QString(38, u'я') + emoji.repeated(16384) << "Зенит"
        << "Игрок № 2 \"" + QString(38, u'я') + emoji + "…\", столбец \"Имя\"" + tail;
    // A worksheet counts UTF-16 units: an emoji is two.
    QTest::newRow("16384 emoji in the club")
        << "Иван Петров" << emoji.repeated(16384)
        << "Игрок № 2 \"Иван Петров\", столбец \"Клуб\"" + tail;
    QTest::newRow("32767 units fit") << "Иван Петров" << emoji.repeated(16383) + "я" << QString();
}

void ExcelExportTest::tooLongCellNamesThePlayer()
{
    QFETCH(QString, name);
    QFETCH(QString, club);
    QFETCH(QString, message);

    Player second;
    second.name = name;
    second.club = club;
    fillTable(m_form->table(), {Player(), second, Player()});
    m_form->FindDataOut();
    MessageBoxCatcher boxes;
    QTest::keyClick(m_form.get(), Qt::Key_F8);

    if (message.isEmpty()) {
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(qt(m_recorder.values->at(3, 6)), "'" + club);
        return;
    }
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].text, message);
    // The put ends while the texts are read, and Excel is not made visible.
    QCOMPARE(m_recorder.calls, expectedCalls(4).mid(0, 11));
    QCOMPARE(m_recorder.live, 0);
}

// A failure that the automation layer tells of after the export has ended reaches a box too.
void ExcelExportTest::lateFailureIsShown()
{
    MessageBoxCatcher boxes;
    QTest::keyClick(m_form.get(), Qt::Key_F8);
    QVERIFY(boxes.shown.isEmpty());
    QVERIFY(m_recorder.lateFailure);

    m_recorder.lateFailure(
        AutomationError(QStringLiteral("Книгу не открыть."), AutomationCode::Fail));
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].text, "Книгу не открыть.");
    QCOMPARE(boxes.shown[0].icon, QMessageBox::Critical);
}

QTEST_MAIN(ExcelExportTest)
#include "ExcelExportTest.moc"
