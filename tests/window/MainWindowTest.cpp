// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/ClockText.h"
#include "Main/Main.h"
#include "Main/PlayerGrid.h"
#include "Main/PlayerGridModel.h"
#include "WindowTestFixture.h"
#include "WindowTestSupport.h"
#include "widgets/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

// Joins 23 fields with slashes in the order of a market list line. Only name, country, club and
// the seventeenth field vary; that one stays a parameter so that a test can pass "1x" there and
// make the reading of the record fail. The fixed values are checked again as grid cells in
// openShowsList(), so changing one here means changing the expected row there.
QString record(const QString &name, const QString &country, const QString &club,
               const QString &level = "10")
{
    return QStringList({"100001", name, country, club,   "ЦП", "24", "60", "35",
                        "70",     "95", "120",   "2500", "25", "10", "10", "10",
                        level,    "10", "10",    "10",   "10", "10", "5"})
        .join(u'/');
}

// No spreadsheet program: the export only says so, and nothing is started.
class NoSpreadsheetProgram final : public AutomationBackend
{
public:
    // Both answers have to agree: no program is installed, and an attempt to create one anyway
    // ends in the exception below.
    bool isInstalled(std::u16string_view) override { return false; }
    std::unique_ptr<AutomationObject> create(std::u16string_view) override
    {
        // Throwing is the refusal here: a null pointer returned instead would look to the caller
        // like a created object.
        throw AutomationError(QStringLiteral("not installed"), AutomationCode::ClassNotRegistered);
    }
};

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the slot without that ending. The fixture holds the window in m_form, and open() answers its
// file dialog with a path, counting the calls in m_dialogCalls. The tests then read the result
// back through the grid, the status panels, the boxes and table().
class MainWindowTest : public WindowTestFixture
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so a case
    // doesn't depend on what an earlier one left in the window.
    void init();

    void startState();
    void layout_data();
    void layout();
    void searchSpinEdits_data();
    void searchSpinEdits();
    void toolBar();
    void menus();
    void keysWorkWithoutVisibleMenu_data();
    void keysWorkWithoutVisibleMenu();
    void openShowsList();
    void openReplacesEarlierList();
    void openedListShowsFirstRow_data();
    void openedListShowsFirstRow();
    void cancelledOpenChangesNothing();
    void badFileShowsErrorAndKeepsWindowUsable();
    void clearRestoresCriteriaAndList();
    void clearBeforeAnyFile();
    void exitEmptiesClipboard();
    void closeBoxLeavesClipboard();
    void gridFollowsWindowSize();
    void shrinkingKeepsHeaderAndOneRow();
    void centredByItsFrame();
    void placement_data();
    void placement();
    void fittedSize_data();
    void fittedSize();
    void clock_data();
    void clock();
    void clockFormat_data();
    void clockFormat();

private:
    QStringList comboItems(const char *name) const;

    // One folder serves all the tests of this object and is removed with it. Several tests write a
    // "first.mkl" here, so a test has to write its own list before it opens one.
    QTemporaryDir m_dir;
};

void MainWindowTest::init()
{
    // The form takes ownership of the backend through the unique_ptr. With it in place the F8 case
    // below runs the export command without reaching a real spreadsheet program.
    showForm([](TFormMercat &form) { form.automation = std::make_unique<NoSpreadsheetProgram>(); });
}

// Returns the texts in the order shown, the empty entry at the top included. The name must be that
// of a combo box inside the form, because the pointer found is used straight away.
QStringList MainWindowTest::comboItems(const char *name) const
{
    auto *box = m_form->findChild<QComboBox *>(QLatin1String(name));
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Describes the window before any file is opened. Other tests build on these values:
// clearRestoresCriteriaAndList() expects many of them back, and openShowsList() expects several of
// them to change.
void MainWindowTest::startState()
{
    QCOMPARE(m_form->windowTitle(), "Меркат");
    QCOMPARE(m_form->size(), QSize(1042, 788));
    // The inner brackets are needed, since ! binds tighter than & and would otherwise be applied
    // to the flags alone.
    QVERIFY(!(m_form->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(m_form->windowFlags() & Qt::WindowMinimizeButtonHint);

    PlayerGrid *grid = m_form->grid();
    const QStringList headers = {"№",   "П",   "Имя", "",   "Страна", "Клуб", "Воз",
                                 "Тал", "Сил", "Зд",  "СВ", "Цена",   "ЗП",   "Тур"};
    // Same order as the headers above, because the loop reads both lists with one index.
    const QList<int> widths = {35, 35, 150, 30, 120, 140, 35, 35, 35, 35, 190, 50, 40, 40};
    QCOMPARE(grid->colCount(), 14);
    for (int c = 0; c < 14; ++c) {
        QCOMPARE(grid->cellText(c, 0), headers[c]);
        // Each column's section holds its cell and the grid line right of it.
        QCOMPARE(grid->columnWidth(c), widths[c] + 1);
        // Row 0 is the header in cellText(), so this is the first player row, which exists but is
        // blank while no list is loaded.
        QCOMPARE(grid->cellText(c, 1), QString());
    }
    // The header and one blank row: the grid keeps a player row even with no players, and
    // clearBeforeAnyFile() expects the same count.
    QCOMPARE(grid->rowCountWithHeader(), 2);
    QCOMPARE(grid->rowHeight(0), 21);
    QCOMPARE(grid->col(), 0);
    QCOMPARE(grid->row(), 1);
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(grid->selectionMode(), QAbstractItemView::SingleSelection);
    // At the designed width every column shows, with no scroll bar for them.
    QVERIFY(!grid->horizontalScrollBar()->isVisible());
    // The widths add up to 970, and 14 grid lines make it 984, in a grid 1008 pixels wide. The
    // last pixel of the viewport therefore lies past the last column, where columnAt() gives -1.
    QCOMPARE(grid->columnAt(grid->viewport()->width() - 1), -1);

    for (int panel = 0; panel < 4; ++panel)
        QCOMPARE(m_form->panelText(panel), QString());
    const QString clock = m_form->panelText(4);
    const QString today = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    QVERIFY2(clock.startsWith(today + "  "), qPrintable(clock));
    // The 2 stands for the two spaces after the date, so something must follow them: the time.
    QVERIFY(clock.size() > today.size() + 2);
    auto *timer = child<QTimer>("Timer1");
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 1000);

    QCOMPARE(child<QComboBox>("ComboBoxPos")->currentIndex(), 0);
    QCOMPARE(comboItems("ComboBoxPos"),
             QStringList({"", "ВР", "ЛЗ", "ЦЗ", "ПЗ", "ЛП", "ЦП", "ПП", "ЛФ", "ЦФ", "ПФ"}));
    // A single empty entry: countries and clubs come from the opened file, while the positions
    // above are there from the start.
    QCOMPARE(comboItems("ComboBoxExCountry"), QStringList({""}));
    QCOMPARE(child<QComboBox>("ComboBoxExCountry")->currentIndex(), 0);
    QCOMPARE(comboItems("ComboBoxClub"), QStringList({""}));
    QVERIFY(!child<QGroupBox>("GroupBox2")->isVisible());
    QCOMPARE(child<QGroupBox>("GroupBox1")->title(), "Параметры поиска");
    // The flag is false until a list opens; openShowsList() checks that it has become true.
    QVERIFY(!m_form->table().SortUp);

    QList<QLabel *> panels = child<QStatusBar>("StatusBar1")->findChildren<QLabel *>();
    QCOMPARE(panels.size(), 5);
    for (QLabel *panel : panels) {
        // Five panels of 210 pixels need 1050, more than the 1042 of the window, so this also
        // holds that the labels aren't squeezed to fit.
        QCOMPARE(panel->width(), 210);
        QCOMPARE(panel->alignment(), Qt::AlignCenter);
    }
}

// Positions count from the top left corner of the window, whatever widget is the parent. The
// numbers depend on each other: the grid ends at 190 + 572 = 762, and the status bar starts at 769
// and ends at 769 + 19 = 788, the height of the window.
void MainWindowTest::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("search frame") << "GroupBox1" << QRect(17, 9, 1008, 173);
    QTest::newRow("position box") << "ComboBoxPos" << QRect(34, 52, 113, 21);
    QTest::newRow("country box") << "ComboBoxExCountry" << QRect(163, 52, 162, 21);
    QTest::newRow("club box") << "ComboBoxClub" << QRect(340, 52, 162, 21);
    QTest::newRow("age maximum") << "SpinEditAgeMax" << QRect(35, 147, 65, 22);
    QTest::newRow("health minimum") << "SpinEditHealthMin" << QRect(446, 121, 64, 22);
    QTest::newRow("price minimum") << "SpinEditPriceMin" << QRect(580, 121, 65, 22);
    QTest::newRow("Тур maximum") << "SpinEditTurMax" << QRect(848, 146, 64, 22);
    QTest::newRow("toolbar") << "ToolBar1" << QRect(561, 33, 444, 56);
    QTest::newRow("grid") << "StringGrid1" << QRect(17, 190, 1008, 572);
    // This frame is hidden at the start, yet it has its place already, and findChild() finds
    // hidden widgets too.
    QTest::newRow("rounds frame") << "GroupBox2" << QRect(915, 95, 95, 87);
    QTest::newRow("rounds") << "SpinEdit1" << QRect(927, 146, 53, 22);
    QTest::newRow("status bar") << "StatusBar1" << QRect(0, 769, 1042, 19);
}

void MainWindowTest::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QWidget *widget = m_form->findChild<QWidget *>(name);
    QVERIFY(widget);
    // geometry() would count from the parent widget, so the corner is mapped to the window first.
    // A child of a frame at (17, 9) that sits at (17, 43) inside it is compared as (34, 52).
    QCOMPARE(QRect(widget->mapTo(m_form.get(), QPoint(0, 0)), widget->size()), geometry);
}

// Builds the names from seven stems, a minimum and a maximum box for each, which makes 14 rows.
// Both boxes of a pair share the same upper limit.
void MainWindowTest::searchSpinEdits_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    const struct
    {
        const char *name;
        int maximum;
    } pairs[] = {{"Age", 50},      {"Talent", 100}, {"Power", 100}, {"Health", 100},
                 {"Price", 50000}, {"ZP", 500},     {"Tur", 30}};
    for (const auto &pair : pairs) {
        const QString min = QStringLiteral("SpinEdit%1Min").arg(pair.name);
        const QString max = QStringLiteral("SpinEdit%1Max").arg(pair.name);
        QTest::newRow(qPrintable(min)) << min << pair.maximum << 0;
        // The maximum of "Tur" is the one box that starts at its limit, 30; the other maximum
        // boxes start at 0. The clear command has to restore the same difference.
        QTest::newRow(qPrintable(max))
            << max << pair.maximum << (QLatin1String(pair.name) == "Tur" ? 30 : 0);
    }
}

void MainWindowTest::searchSpinEdits()
{
    QFETCH(QString, name);
    QFETCH(int, maximum);
    QFETCH(int, value);
    auto *spinEdit = m_form->findChild<QSpinBox *>(name);
    QVERIFY(spinEdit);
    QCOMPARE(spinEdit->minimum(), 0);
    QCOMPARE(spinEdit->maximum(), maximum);
    QCOMPARE(spinEdit->value(), value);
    // The expected hint follows from the end of the name, so the data needs no column for it.
    QCOMPARE(spinEdit->toolTip(), name.endsWith("Min") ? "Минимальное значение для поиска"
                                                       : "Максимальное значение для поиска");
    // Testing the one bit also rejects StrongFocus and WheelFocus, which contain TabFocus; a box
    // that takes focus by click alone passes.
    QVERIFY(!(spinEdit->focusPolicy() & Qt::TabFocus));
    QVERIFY(!(m_form->grid()->focusPolicy() & Qt::TabFocus));
    QVERIFY(!(child<QComboBox>("ComboBoxClub")->focusPolicy() & Qt::TabFocus));
}

// Checks the buttons against one list that gives their names, hints and order from left to right.
// The pictures are compared in pairs, 28 for eight buttons, as images, because QPixmap has no
// comparison of its own.
void MainWindowTest::toolBar()
{
    const QList<QPair<QString, QString>> buttons = {
        {"ToolButtonClear", "Очистить (F2)"},        {"ToolButtonOpen", "Открыть (F3)"},
        {"ToolButtonSort", "Сортировка  (F5)"},      {"ToolButtonSearch", "Поиск (F7)"},
        {"ToolButtonExcel", "Экспорт в Excel (F8)"}, {"ToolButtonStat", "Статистика (F9)"},
        {"ToolButtonExit", "Выход (F10)"},           {"ToolButtonAbout", "О программе (F1)"}};
    auto *bar = child<QFrame>("ToolBar1");
    // Asking for all direct children with this prefix catches a button that is missing from the
    // list above; looking up the listed names alone would not notice it.
    const QList<QToolButton *> found = bar->findChildren<QToolButton *>(
        QRegularExpression("^ToolButton"), Qt::FindDirectChildrenOnly);
    QCOMPARE(found.size(), buttons.size());
    // Starts below zero so that the first button may stand at x = 0. After that each button must
    // lie to the right of the one before it.
    int lastX = -1;
    for (const auto &[name, hint] : buttons) {
        auto *button = bar->findChild<QToolButton *>(name);
        QVERIFY2(button, qPrintable(name));
        QCOMPARE(button->toolTip(), hint);
        QCOMPARE(button->size(), QSize(55, 54));
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        // An icon may hand out a smaller pixmap than was asked for, so the size shows that a
        // picture of 48 pixels is really there.
        QCOMPARE(button->icon().pixmap(48, 48).size(), QSize(48, 48));
        QVERIFY2(button->x() > lastX, qPrintable(name));
        lastX = button->x();
    }
    // One picture per command: no two buttons show the same image.
    for (int i = 0; i < buttons.size(); ++i)
        for (int j = i + 1; j < buttons.size(); ++j)
            QVERIFY(bar->findChild<QToolButton *>(buttons[i].first)->icon().pixmap(48).toImage() !=
                    bar->findChild<QToolButton *>(buttons[j].first)->icon().pixmap(48).toImage());
}

void MainWindowTest::menus()
{
    // A separator has no text to compare, so it is listed as "-" and its place in the menu is
    // checked along with the commands.
    const auto texts = [](const QMenu *menu) {
        QStringList list;
        for (const QAction *action : menu->actions())
            list << (action->isSeparator() ? "-" : action->text());
        return list;
    };
    auto *n1 = child<QMenu>("N1");
    auto *n2 = child<QMenu>("N2");
    QCOMPARE(n1->title(), "Меню");
    QCOMPARE(texts(n1), QStringList({"Очистить", "Открыть", "Поиск", "Экспорт", "Сортировка",
                                     "Статистика", "-", "Выход"}));
    // Position 6 is the separator, the "-" in the list above.
    QCOMPARE(n1->actions().at(6)->objectName(), "N6");
    QCOMPARE(n2->title(), "?");
    QCOMPARE(texts(n2), QStringList({"О программе", "Доп"}));
    // The menus exist but aren't shown. Their actions still have to answer their keys, which
    // keysWorkWithoutVisibleMenu() tries one by one.
    QVERIFY(!n1->menuAction()->isVisible());
    QVERIFY(!n2->menuAction()->isVisible());
    QVERIFY(!child<QWidget>("MainMenu1")->isVisible());

    auto *popup = child<QMenu>("PopupMenu1");
    QCOMPARE(texts(popup), QStringList({"Копировать ячейку (DOS)", "Копировать ячейку (Windows)",
                                        "Копировать строку (Windows)"}));
    const QList<QKeySequence> keys = {QKeySequence("Ctrl+Alt+D"), QKeySequence("Ctrl+Alt+W"),
                                      QKeySequence("Ctrl+W")};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(popup->actions().at(i)->shortcut(), keys[i]);
        // With this context a shortcut works only while the widget that holds the action has the
        // focus. The actions must therefore be added to the grid as well, which the next check
        // confirms; in the popup menu alone the keys would do nothing there.
        QCOMPARE(popup->actions().at(i)->shortcutContext(), Qt::WidgetShortcut);
        QVERIFY(m_form->grid()->actions().contains(popup->actions().at(i)));
    }
}

// Eight of the keys are those named in the hints of the toolbar buttons. The ninth, Ctrl+Shift+F5,
// belongs to an action with no button of its own.
void MainWindowTest::keysWorkWithoutVisibleMenu_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QKeySequence>("key");
    QTest::newRow("F1") << "NAbout" << QKeySequence(Qt::Key_F1);
    QTest::newRow("F2") << "NClear" << QKeySequence(Qt::Key_F2);
    QTest::newRow("F3") << "NOpen" << QKeySequence(Qt::Key_F3);
    QTest::newRow("F5") << "NSort" << QKeySequence(Qt::Key_F5);
    QTest::newRow("F7") << "NSearch" << QKeySequence(Qt::Key_F7);
    QTest::newRow("F8") << "NExcel" << QKeySequence(Qt::Key_F8);
    QTest::newRow("F9") << "N3" << QKeySequence(Qt::Key_F9);
    QTest::newRow("F10") << "NExit" << QKeySequence(Qt::Key_F10);
    QTest::newRow("Ctrl+Shift+F5") << "NStat" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F5);
}

void MainWindowTest::keysWorkWithoutVisibleMenu()
{
    QFETCH(QString, action);
    QFETCH(QKeySequence, key);
    // The spy has to be connected before the key is sent, since it counts only the signals emitted
    // after that.
    QSignalSpy triggered(m_form->findChild<QAction *>(action), &QAction::triggered);
    // F1 shows the modal About window; closing it lets the key's command return.
    QString modalTitle;
    if (action == "NAbout") {
        // The timer is set before the key goes out because a modal window runs its own event loop
        // inside the key event. The zero timer fires in that loop; set after the key, it would
        // come too late to close the window.
        QTimer::singleShot(0, m_form.get(), [&modalTitle] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                modalTitle = modal->windowTitle();
                modal->close();
            }
        });
    }
    // Lives across the key press so that a message box opened by a command, such as the export
    // that finds no program, doesn't leave the test waiting for a user.
    MessageBoxCatcher catcher;
    QTest::keySequence(m_form.get(), key);
    // Exactly one signal: zero means a dead key, and two would mean that one press ran the command
    // twice.
    QCOMPARE(triggered.count(), 1);
    if (action == "NOpen")
        QCOMPARE(m_dialogCalls, 1);
    if (action == "NAbout")
        QCOMPARE(modalTitle, "О программе");
}

void MainWindowTest::openShowsList()
{
    const QString path = writeMarketList(m_dir,
                                         {record("Иван Петров", "Россия", "Зенит"),
                                          record("Пауло Силва", "Бразилия", "Сантос"),
                                          record("Пётр Ильин", "Россия", "Арсенал")},
                                         "first.mkl");
    // Puts a mark on the header of column 6 by hand, so that the later check for a plain "Воз"
    // shows that opening a list takes such marks away.
    m_form->findChild<PlayerGridModel *>()->setHeaderText(6, "Воз >");
    open(path);

    QCOMPARE(m_dialogCalls, 1);
    // An empty first panel means that reading has ended. After a file that breaks off, the text
    // about reading stays there instead.
    QCOMPARE(m_form->panelText(0), QString());
    QCOMPARE(m_form->panelText(1), "first.mkl");
    QCOMPARE(m_form->panelText(2), "Сезон 27, тур 14");
    QCOMPARE(m_form->panelText(3), "Игроков: 3");
    QVERIFY(m_form->table().SortUp);

    PlayerGrid *grid = m_form->grid();
    QCOMPARE(grid->rowCountWithHeader(), 4);
    QCOMPARE(grid->cellText(6, 0), "Воз");
    // The grid doesn't follow the field order of record(): 35 is the eighth field but stands in
    // column 12, after 2500, the twelfth field. The 25 appears as "у25", and the field 120 isn't
    // shown at all.
    const QStringList row2 = {"2",  "ЦП", "Пауло Силва", "",    "Бразилия", "Сантос", "24",
                              "60", "70", "95",          "у25", "2500",     "35",     "5"};
    for (int c = 0; c < 14; ++c)
        QCOMPARE(grid->cellText(c, 2), row2[c]);
    QCOMPARE(grid->cellText(2, 3), "Пётр Ильин");

    // Each box lists its values once and sorted, below the empty entry. "Россия" occurs in two
    // records but appears once, and "Арсенал" from the last record comes first among the clubs.
    QCOMPARE(comboItems("ComboBoxExCountry"), QStringList({"", "Бразилия", "Россия"}));
    QCOMPARE(comboItems("ComboBoxClub"), QStringList({"", "Арсенал", "Зенит", "Сантос"}));
    // Right after opening, nothing is selected, not even the empty entry at index 0. The clear
    // command is what selects index 0.
    QCOMPARE(child<QComboBox>("ComboBoxExCountry")->currentIndex(), -1);
    QCOMPARE(child<QComboBox>("ComboBoxClub")->currentIndex(), -1);
}

void MainWindowTest::openReplacesEarlierList()
{
    open(writeMarketList(
        m_dir,
        {record("Иван Петров", "Россия", "Зенит"), record("Пауло Силва", "Бразилия", "Сантос")},
        "first.mkl"));
    open(writeMarketList(m_dir, {record("Ян Новак", "Чехия", "Спарта")}, "second.mkl"));
    QCOMPARE(m_form->panelText(1), "second.mkl");
    QCOMPARE(m_form->panelText(3), "Игроков: 1");
    // Again two rows as with no list at all, but now the second one holds a player, as the next
    // check shows.
    QCOMPARE(m_form->grid()->rowCountWithHeader(), 2);
    QCOMPARE(m_form->grid()->cellText(2, 1), "Ян Новак");
    // The boxes are filled anew and not added to: the countries and clubs of the first file are
    // gone.
    QCOMPARE(comboItems("ComboBoxExCountry"), QStringList({"", "Чехия"}));
    QCOMPARE(comboItems("ComboBoxClub"), QStringList({"", "Спарта"}));
    // ViewIdx holds the positions in the table of the players to show. An index 1 left from the
    // first list would point past the single player of the second.
    QCOMPARE(m_form->table().ViewIdx, QList<int32_t>({0}));
}

// The list before has 200 players with the current cell on row 150. So 400 rows still contain that
// row, 60 rows don't, and the last case reads 300 good records before it fails.
void MainWindowTest::openedListShowsFirstRow_data()
{
    QTest::addColumn<int>("players");
    QTest::addColumn<bool>("breaksOff");
    QTest::newRow("longer list") << 400 << false;
    QTest::newRow("shorter list") << 60 << false;
    QTest::newRow("list that breaks off with an error") << 300 << true;
}

// Whatever the list before showed, a list that opens shows its first rows from the top, the
// current cell on its first row.
void MainWindowTest::openedListShowsFirstRow()
{
    QFETCH(int, players);
    QFETCH(bool, breaksOff);
    const auto list = [this](int count, const QString &name, bool bad) {
        QStringList records;
        for (int i = 0; i < count; ++i)
            records << record(QStringLiteral("Игрок %1").arg(i + 1), "Россия", "Зенит");
        // The faulty record comes after the good ones, so exactly count players have been read
        // when the error occurs.
        if (bad)
            records << record("Плохой Игрок", "Чили", "Коло-Коло", "1x");
        return writeMarketList(m_dir, records, name);
    };
    open(list(200, "first.mkl", false));
    PlayerGrid *grid = m_form->grid();
    grid->setCurrentCell(5, 150);
    // A check of the starting point: the grid shows fewer than 30 rows at once, so going to row
    // 150 must have scrolled it far down. Without that, the checks at the end would pass without
    // proving anything.
    QVERIFY(grid->rowAt(0) > 100);

    MessageBoxCatcher catcher;
    open(list(players, "second.mkl", breaksOff));
    // A message must appear in the case that breaks off and in no other.
    QCOMPARE(catcher.shown.isEmpty(), !breaksOff);
    QCOMPARE(m_form->panelText(3), QStringLiteral("Игроков: %1").arg(players));
    // row() counts the header as 0, so the first player is 1. rowAt() counts the player rows
    // alone, which is why the same row is 0 there.
    QCOMPARE(grid->row(), 1);
    // The column stays where the user had it; only the row goes back to the start.
    QCOMPARE(grid->col(), 5);
    QCOMPARE(grid->rowAt(0), 0);
    QCOMPARE(grid->verticalScrollBar()->value(), 0);
}

void MainWindowTest::cancelledOpenChangesNothing()
{
    open(writeMarketList(m_dir, {record("Иван Петров", "Россия", "Зенит")}, "first.mkl"));
    // An empty path is what the dialog gives when the user cancels.
    open(QString());
    // Two calls prove that the second dialog was really asked for, so the unchanged list comes
    // from the cancel and not from a command that didn't run.
    QCOMPARE(m_dialogCalls, 2);
    QCOMPARE(m_form->panelText(0), QString());
    QCOMPARE(m_form->panelText(1), "first.mkl");
    QCOMPARE(m_form->table().size(), 1);
    QCOMPARE(m_form->grid()->cellText(2, 1), "Иван Петров");
}

void MainWindowTest::badFileShowsErrorAndKeepsWindowUsable()
{
    open(writeMarketList(m_dir, {record("Иван Петров", "Россия", "Зенит")}, "first.mkl"));
    {
        // The inner block ends this catcher before a second one is made for the missing file
        // further down.
        MessageBoxCatcher catcher;
        open(writeMarketList(m_dir,
                             {record("Пауло Силва", "Бразилия", "Сантос"),
                              record("Ян Новак", "Чехия", "Спарта"),
                              record("Плохой Игрок", "Чили", "Коло-Коло", "1x")},
                             "bad.mkl"));
        QVERIFY2(catcher.text.contains("строка 5"), qPrintable(catcher.text));
        QVERIFY2(catcher.text.contains("\"1x\""), qPrintable(catcher.text));
    }
    // The text stays because reading didn't come to its end; a list that opens completely leaves
    // this panel empty.
    QCOMPARE(m_form->panelText(0), "Чтение файла ...");
    QCOMPARE(m_form->panelText(1), "bad.mkl");
    QCOMPARE(m_form->panelText(3), "Игроков: 2");
    // The two records before the fault are kept and shown, and the list opened earlier is gone.
    QCOMPARE(m_form->table().size(), 2);
    QCOMPARE(m_form->grid()->rowCountWithHeader(), 3);
    QCOMPARE(m_form->grid()->cellText(2, 2), "Ян Новак");
    // Filled from the records that were kept: "Чили" belongs to the faulty one and is absent, and
    // so is "Россия" from the earlier list.
    QCOMPARE(comboItems("ComboBoxExCountry"), QStringList({"", "Бразилия", "Чехия"}));

    // The window still takes commands.
    QVERIFY(m_form->isEnabled());
    child<QSpinBox>("SpinEditAgeMin")->setValue(5);
    child<QAction>("NClear")->trigger();
    QCOMPARE(child<QSpinBox>("SpinEditAgeMin")->value(), 0);

    MessageBoxCatcher missing;
    open(m_dir.filePath("absent.mkl"));
    QVERIFY2(missing.text.contains("absent.mkl"), qPrintable(missing.text));
    // A file that can't be opened at all differs from one that breaks off: the present list and
    // its file name stay as they were.
    QCOMPARE(m_form->table().size(), 2);
    QCOMPARE(m_form->panelText(1), "bad.mkl");
}

void MainWindowTest::clearRestoresCriteriaAndList()
{
    open(writeMarketList(m_dir,
                         {record("Иван Петров", "Россия", "Зенит"),
                          record("Пауло Силва", "Бразилия", "Сантос"),
                          record("Ян Новак", "Чехия", "Спарта")},
                         "first.mkl"));
    // Moves every criterion off its cleared value. Index 4 is "ПЗ", index 2 of the countries is
    // "Россия" and index 1 of the clubs is "Зенит".
    child<QComboBox>("ComboBoxPos")->setCurrentIndex(4);
    child<QComboBox>("ComboBoxExCountry")->setCurrentIndex(2);
    child<QComboBox>("ComboBoxClub")->setCurrentIndex(1);
    for (QSpinBox *spinEdit : m_form->findChildren<QSpinBox *>())
        spinEdit->setValue(3);
    // Narrows the view to the third player as a search would; FindDataOut() then brings the grid
    // in line with the new indexes.
    m_form->table().ViewIdx = {2};
    m_form->FindDataOut();
    m_form->findChild<PlayerGridModel *>()->setHeaderText(0, "№ <");

    QTest::keyClick(m_form.get(), Qt::Key_F2);

    QCOMPARE(child<QComboBox>("ComboBoxPos")->currentIndex(), 0);
    QCOMPARE(child<QComboBox>("ComboBoxExCountry")->currentIndex(), 0);
    QCOMPARE(child<QComboBox>("ComboBoxClub")->currentIndex(), 0);
    for (QSpinBox *spinEdit : m_form->findChildren<QSpinBox *>()) {
        // SpinEdit1 keeps its 3, since clearing restores the search criteria and this box isn't
        // one of them.
        const int expected = spinEdit->objectName() == "SpinEditTurMax" ? 30
                             : spinEdit->objectName() == "SpinEdit1"    ? 3
                                                                        : 0;
        QCOMPARE(spinEdit->value(), expected);
    }
    QCOMPARE(m_form->table().ViewIdx, QList<int32_t>({0, 1, 2}));
    QCOMPARE(m_form->panelText(3), "Игроков: 3");
    QCOMPARE(m_form->grid()->cellText(0, 0), "№");
    // With all three players back, the third row carries the number 3 again.
    QCOMPARE(m_form->grid()->cellText(0, 3), "3");
    QCOMPARE(m_form->panelText(1), "first.mkl");
}

// Clearing with no list loaded must not fail. It does change the fourth panel, which goes from
// empty to a count of zero.
void MainWindowTest::clearBeforeAnyFile()
{
    child<QToolButton>("ToolButtonClear")->click();
    QCOMPARE(m_form->panelText(3), "Игроков: 0");
    QCOMPARE(m_form->grid()->rowCountWithHeader(), 2);
    QCOMPARE(m_form->grid()->cellText(0, 1), QString());
}

// Leaving by the command empties the clipboard even of text that another program put there, and
// drops the loaded list. The form object itself outlives the click, so its table can still be
// read.
void MainWindowTest::exitEmptiesClipboard()
{
    open(writeMarketList(m_dir, {record("Иван Петров", "Россия", "Зенит")}, "first.mkl"));
    QGuiApplication::clipboard()->setText("чужие данные");
    child<QToolButton>("ToolButtonExit")->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    QCOMPARE(m_form->table().size(), 0);
    QVERIFY(m_form->table().CountryList.isEmpty());
}

// The counterpart to exitEmptiesClipboard(): closing the window directly takes another path and
// leaves the clipboard as it was.
void MainWindowTest::closeBoxLeavesClipboard()
{
    QGuiApplication::clipboard()->setText("чужие данные");
    m_form->close();
    QCOMPARE(QGuiApplication::clipboard()->text(), "чужие данные");
}

void MainWindowTest::gridFollowsWindowSize()
{
    m_form->resize(1242, 888);
    // The window grows by 200 and 100 pixels, and the grid takes all of it: 1008 + 200 = 1208 and
    // 572 + 100 = 672. The check repeats for a while because a resize may reach the widgets later.
    QTRY_COMPARE(m_form->grid()->geometry().size(), QSize(1208, 672));
    QCOMPARE(m_form->grid()->pos(), QPoint(17, 190));
    QCOMPARE(child<QGroupBox>("GroupBox1")->geometry(), QRect(17, 9, 1008, 173));
    QCOMPARE(child<QFrame>("ToolBar1")->geometry(), QRect(561, 33, 444, 56));
}

void MainWindowTest::shrinkingKeepsHeaderAndOneRow()
{
    // Asks for far less than is possible, so that the window stops at its own minimum size,
    // whatever that is.
    m_form->resize(1, 1);
    PlayerGrid *grid = m_form->grid();
    QTRY_COMPARE(m_form->size(), m_form->minimumSize());
    QCOMPARE(grid->pos(), QPoint(17, 190));
    // The search frame, the toolbar and the status bar stay whole.
    for (const char *name : {"GroupBox1", "ToolBar1", "StatusBar1"}) {
        const auto *widget = child<QWidget>(name);
        QVERIFY2(
            m_form->rect().contains(QRect(widget->mapTo(m_form.get(), QPoint()), widget->size())),
            name);
    }
    QCOMPARE(child<QStatusBar>("StatusBar1")->height(), 19);
    // The grid stays inside the window, showing its header row and a whole player row.
    QVERIFY(m_form->rect().contains(QRect(grid->mapTo(m_form.get(), QPoint()), grid->size())));
    // The model has no header row, so index (0, 0) is the first player. The viewport leaves the
    // header out as well, so a cell that lies inside it is visible in full.
    const QRect firstCell = grid->visualRect(grid->model()->index(0, 0));
    QVERIFY2(grid->viewport()->rect().contains(firstCell),
             qPrintable(QStringLiteral("grid %1 x %2").arg(grid->width()).arg(grid->height())));
}

void MainWindowTest::centredByItsFrame()
{
    // A window of its own, without the fixture's setup, so that its placing on first show is seen
    // as the program does it.
    TFormMercat form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The platform gives the window a frame, so frame and client area differ in size.
    const QRect frame = form.frameGeometry();
    // Makes sure that the next check means something: with no frame around the window, centring
    // the frame and centring the client area would be the same.
    QVERIFY(frame.size() != form.size());
    QCOMPARE(frame.center(), form.screen()->availableGeometry().center());
}

void MainWindowTest::placement_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<QPoint>("topLeft");
    // 1042 x 788 with a frame of 8, 31 and 8, in the screen's own pixels at each scale.
    const QSize frame(1058, 827);
    // Half of the spare room on each axis: (1920 - 1058) / 2 = 431, and (1040 - 827) / 2 = 106.5,
    // cut to 106.
    QTest::newRow("fits: centred") << frame << QRect(0, 0, 1920, 1040) << QPoint(431, 106);
    // 827 is more than 688, and centring would push the title bar above the screen. The top edge
    // wins, so y is 0, while x is still centred at 111.
    QTest::newRow("150 % of 1920 x 1080: taller than the work area")
        << frame << QRect(0, 0, 1280, 688) << QPoint(111, 0);
    // Too large both ways, so the corner goes to that of the work area, whose top is 40 and not 0.
    QTest::newRow("taskbar on top, larger both ways")
        << frame << QRect(0, 40, 1024, 728) << QPoint(0, 40);
    // Halving the spare room would give -1280 + 111 = -1169. The centre of the QRect is -1281 / 2
    // = -640, rounded toward zero, and half the frame, 528, to the left of it is -1168.
    QTest::newRow("second screen on the left")
        << frame << QRect(-1280, 0, 1280, 688) << QPoint(-1168, 0);
}

void MainWindowTest::placement()
{
    QFETCH(QSize, frame);
    QFETCH(QRect, workArea);
    QFETCH(QPoint, topLeft);
    // The size must come back unchanged even where the frame is larger than the work area; making
    // it smaller is the task of fittedSize().
    QCOMPARE(placedFrame(frame, workArea), QRect(topLeft, frame));
}

// The expected size is that of the window without its frame. Each side is the designed one, or
// less where the work area minus the frame leaves less room.
void MainWindowTest::fittedSize_data()
{
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("fitted");
    // openbox's frame: 1, 20, 1 and 5 screen pixels, as Qt rounds them at each scale.
    QTest::newRow("1920 x 1080: designed size")
        << QMargins(1, 20, 1, 5) << QRect(0, 0, 1920, 1080) << 1.0 << QSize(1042, 788);
    // The frame takes 20 + 5 = 25 of the 736 pixels, which leaves 711. The width of 1042 fits and
    // stays.
    QTest::newRow("1366 x 768 with a 32-pixel panel")
        << QMargins(1, 20, 1, 5) << QRect(0, 0, 1366, 736) << 1.0 << QSize(1042, 711);
    // Rounded per side, 20 + 5 screen pixels are 13 + 3 here, though they take 16.7.
    QTest::newRow("150 % of 1920 x 1080: a pixel spare")
        << QMargins(1, 13, 1, 3) << QRect(0, 0, 1280, 720) << 1.5 << QSize(1042, 703);
    // Here both sides shrink and both keep the spare pixel: 911 - 2 - 1 = 908 and 512 - 16 - 1 =
    // 495.
    QTest::newRow("150 % of 1366 x 768: narrower and lower")
        << QMargins(1, 13, 1, 3) << QRect(0, 0, 911, 512) << 1.5 << QSize(908, 495);
    // With no frame and a ratio of 1 the work area is filled exactly. That it starts at x = 1920
    // has no effect on the size.
    QTest::newRow("no frame, second screen")
        << QMargins() << QRect(1920, 0, 1024, 768) << 1.0 << QSize(1024, 768);
}

void MainWindowTest::fittedSize()
{
    QFETCH(QMargins, frame);
    QFETCH(QRect, workArea);
    QFETCH(qreal, ratio);
    QFETCH(QSize, fitted);
    // The leading :: is needed because this test has the same name as the function and would hide
    // it here.
    QCOMPARE(::fittedSize(QSize(1042, 788), frame, workArea, ratio), fitted);
}

// The text is the short date of the locale, two spaces, and the time with seconds but without a
// zone. The row for China covers a locale that puts the zone before the time.
void MainWindowTest::clock_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Russian") << QLocale(QLocale::Russian, QLocale::Russia)
                             << "20.12.2026  09:45:48";
    QTest::newRow("English, United States")
        << QLocale(QLocale::English, QLocale::UnitedStates) << "12/20/26  9:45:48 AM";
    QTest::newRow("English, United Kingdom")
        << QLocale(QLocale::English, QLocale::UnitedKingdom) << "20/12/2026  09:45:48";
    QTest::newRow("Chinese, zone first")
        << QLocale(QLocale::Chinese, QLocale::China) << "2026/12/20  09:45:48";
}

void MainWindowTest::clock()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, shown);
    // The moment carries a fixed zone, so the expected texts don't depend on the zone of the
    // machine that runs the test.
    const QDateTime moment(QDate(2026, 12, 20), QTime(9, 45, 48),
                           QTimeZone(QByteArrayLiteral("Europe/Moscow")));
    QCOMPARE(clockText(locale, moment), shown);

    // The window's clock names no zone either.
    const QString panel = m_form->panelText(4);
    const QString zone = QDateTime::currentDateTime().timeZoneAbbreviation();
    // The empty case comes first because every string contains the empty string, so a system
    // without a zone abbreviation would fail.
    QVERIFY2(zone.isEmpty() || !panel.contains(zone), qPrintable(panel));
}

// In Qt's time formats an unquoted t stands for the zone, and tttt for its long name. With the
// zone go the space beside it and the brackets around it, so that no gap is left at either end or
// in the middle. Quoted letters are plain text and stay.
void MainWindowTest::clockFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("withoutZone");
    QTest::newRow("zone last") << "HH:mm:ss t"
                               << "HH:mm:ss";
    QTest::newRow("zone first") << "t HH:mm:ss"
                                << "HH:mm:ss";
    QTest::newRow("zone between") << "h:mm:ss t AP"
                                  << "h:mm:ss AP";
    QTest::newRow("long zone name") << "HH:mm:ss tttt"
                                    << "HH:mm:ss";
    QTest::newRow("zone in brackets") << "H:mm:ss (t)"
                                      << "H:mm:ss";
    QTest::newRow("quoted t stays") << "H 'tt' mm t"
                                    << "H 'tt' mm";
    QTest::newRow("no zone") << "HH:mm:ss"
                             << "HH:mm:ss";
}

void MainWindowTest::clockFormat()
{
    QFETCH(QString, format);
    QFETCH(QString, withoutZone);
    QCOMPARE(timeFormatWithoutZone(format), withoutZone);
}

// Makes a main() with a QApplication, which widgets need. The moc file is included below because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
