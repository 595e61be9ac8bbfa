// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/Main.h"
#include "Main/PlayerGrid.h"
#include "Main/PlayerGridModel.h"
#include "PlayerFixture.h"
#include "WindowTestFixture.h"
#include "WindowTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <memory>

// Drives the main form's search, sort and salary filter commands through keys, menu actions, tool
// buttons and header clicks. Tests fill the table with show, fire a command and compare ViewIdx,
// which lists player indices from 0 in display order; checkGridShowsView then ties that list to
// the grid and the status bar. Sorting also depends on state kept between commands: SortUp for the
// direction and HeaderHit and MouseCol for a pressed header. Failure tests hold a
// MessageBoxCatcher while the command runs and check what survived. Registering Player as a
// metatype lets a data table carry whole players.
Q_DECLARE_METATYPE(Player)

class QueryCommandsTest : public WindowTestFixture
{
    Q_OBJECT

private slots:
    void init();

    void searchCommand();
    void searchInFoundKeepsSortedOrder();
    void failedSearchKeepsGridAndView();
    void sortAlternatesAndMarksHeader();
    void sortButtonAndMenuItem();
    void pressOnHeaderChoosesColumn();
    void doubleClickOnHeaderSorts();
    void enterSortsOnlyAfterHeaderPress();
    void doubleClickOnPlayerDoesNotSort();
    void failedSortKeepsView();
    void sortOfEmptyView();
    void salaryFilterCommand();
    void failedSalaryFilterKeepsView();
    void failureNamesPlayerAndColumn_data();
    void failureNamesPlayerAndColumn();

private:
    void show(const QList<Player> &players);
    void press(int column, int row);
    void checkGridShowsView() const;
    QString header(int column) const { return m_grid->cellText(column, 0); }

    PlayerGrid *m_grid = nullptr;
};

void QueryCommandsTest::init()
{
    showForm();
    m_grid = m_form->grid();
}

// Sets SortUp so that the first sort afterwards runs downwards and marks its header with ">".
// FindDataOut comes last, since it brings the new data into the grid.
void QueryCommandsTest::show(const QList<Player> &players)
{
    fillTable(m_form->table(), players);
    m_form->table().SortUp = true;
    m_form->FindDataOut();
}

// A left press on cell (column, row) of the grid, row 0 being the header.
void QueryCommandsTest::press(int column, int row)
{
    // The header is a separate view with its own viewport, and rowViewportPosition does not count
    // it, hence row - 1 below. The 5 pixels put the point just inside the cell.
    QWidget *target = row == 0 ? m_grid->horizontalHeader()->viewport() : m_grid->viewport();
    const int x = m_grid->columnViewportPosition(column) + 5;
    const int y = row == 0 ? 5 : m_grid->rowViewportPosition(row - 1) + 5;
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(x, y));
}

// Compares the grid model's view with the table's and the player count in panel 3 with its size. A
// failure returns only from here, not from the calling test.
void QueryCommandsTest::checkGridShowsView() const
{
    const View &view = m_form->table().ViewIdx;
    QCOMPARE(m_grid->gridModel()->view(), view);
    QCOMPARE(m_form->panelText(3), QStringLiteral("Игроков: %1").arg(view.size()));
}

void QueryCommandsTest::searchCommand()
{
    show({{.pos = "ЦФ", .age = "20"}, {.pos = "ВР"}, {.pos = "ЦФ", .age = "30"}});
    // A marker and a direction planted by hand, to show that a search clears the one and resets
    // the other.
    m_form->findChild<PlayerGridModel *>()->setHeaderText(6, "Воз >");
    m_form->table().SortUp = false;
    child<QComboBox>("ComboBoxPos")->setCurrentText("ЦФ");
    child<QSpinBox>("SpinEditAgeMax")->setValue(25);

    QTest::keyClick(m_form.get(), Qt::Key_F7);

    // Index 1 fails on position and index 2 on age, 30 being over 25.
    QCOMPARE(m_form->table().ViewIdx, View({0}));
    checkGridShowsView();
    QCOMPARE(m_grid->cellText(0, 1), "1");
    QCOMPARE(header(6), "Воз");
    QVERIFY(m_form->table().SortUp);
    QCOMPARE(m_form->panelText(0), QString());

    // Without "в найденом" the next search starts again from all players.
    child<QSpinBox>("SpinEditAgeMax")->setValue(0);
    child<QToolButton>("ToolButtonSearch")->click();
    QCOMPARE(m_form->table().ViewIdx, View({0, 2}));
}

void QueryCommandsTest::searchInFoundKeepsSortedOrder()
{
    show({{.age = "20"}, {.age = "30"}, {.age = "25"}, {.age = "19"}});
    // Ages 30, 25, 20, 19, as after a downward sort. Searching within this view drops only index 3
    // and keeps the order; a search over all players would give 0, 1, 2.
    m_form->table().ViewIdx = {1, 2, 0, 3};
    m_form->FindDataOut();
    m_form->findChild<PlayerGridModel *>()->setHeaderText(6, "Воз >");
    child<QGroupBox>("GroupBox2")->show();
    child<QCheckBox>("CheckBox1")->setChecked(true);
    child<QSpinBox>("SpinEditAgeMin")->setValue(20);

    child<QAction>("NSearch")->trigger();

    QCOMPARE(m_form->table().ViewIdx, View({1, 2, 0}));
    checkGridShowsView();
    QCOMPARE(header(6), "Воз");
}

void QueryCommandsTest::failedSearchKeepsGridAndView()
{
    // The player with the bad age is outside the view {2}, yet the search fails on it because it
    // goes through all players.
    show({{.age = "20"}, {.age = "?"}, {.age = "25"}});
    m_form->table().ViewIdx = {2};
    m_form->FindDataOut();
    child<QSpinBox>("SpinEditAgeMin")->setValue(18);
    {
        // Must exist before the command, which does not return until its message box is closed.
        MessageBoxCatcher catcher;
        child<QAction>("NSearch")->trigger();
        QVERIFY2(catcher.text.contains("\"?\""), qPrintable(catcher.text));
    }
    QCOMPARE(m_form->table().ViewIdx, View({2}));
    checkGridShowsView();
    // A failed search leaves its progress text standing, whereas a successful one clears it.
    QCOMPARE(m_form->panelText(0), "Поиск ...");
    QVERIFY(m_form->table().SortUp);
}

void QueryCommandsTest::sortAlternatesAndMarksHeader()
{
    show({{.age = "25"}, {.age = "30"}, {.age = "19"}});

    QTest::keyClick(m_form.get(), Qt::Key_F5);
    // SortUp starts as true, so the numbers run downwards: 3, 2, 1.
    QCOMPARE(m_form->table().ViewIdx, View({2, 1, 0}));
    QCOMPARE(header(0), "№ >");
    QCOMPARE(m_grid->cellText(0, 1), "3");
    checkGridShowsView();
    QCOMPARE(m_form->panelText(0), QString());

    QTest::keyClick(m_form.get(), Qt::Key_F5);
    QCOMPARE(m_form->table().ViewIdx, View({0, 1, 2}));
    QCOMPARE(header(0), "№ <");

    // The direction alternates whatever the column, and the marker moves with it.
    m_grid->setCurrentCell(6, 2);
    QTest::keyClick(m_form.get(), Qt::Key_F5);
    // Third sort, so downwards again: ages 30, 25, 19 are at indices 1, 0, 2. The current cell
    // stays where it was, whatever player now lies under it.
    QCOMPARE(m_form->table().ViewIdx, View({1, 0, 2}));
    QCOMPARE(header(0), "№");
    QCOMPARE(header(6), "Воз >");
    QCOMPARE(m_grid->col(), 6);
    QCOMPARE(m_grid->row(), 2);

    // The flag column's empty header becomes the marker alone.
    m_grid->setCurrentCell(3, 1);
    QTest::keyClick(m_form.get(), Qt::Key_F5);
    QCOMPARE(header(3), " <");
    QCOMPARE(header(6), "Воз");
}

void QueryCommandsTest::sortButtonAndMenuItem()
{
    show({{.price = "1200"}, {.price = "900"}});
    m_grid->setCurrentCell(11, 1);
    child<QToolButton>("ToolButtonSort")->click();
    // Downwards by number puts 1200 before 900; compared as text, "900" would come first.
    QCOMPARE(m_form->table().ViewIdx, View({0, 1}));
    child<QAction>("NSort")->trigger();
    QCOMPARE(m_form->table().ViewIdx, View({1, 0}));
    QCOMPARE(header(11), "Цена <");
}

void QueryCommandsTest::pressOnHeaderChoosesColumn()
{
    show({{.price = "900"}, {.price = "1200"}, {.price = "50"}});
    m_grid->setCurrentCell(2, 3);
    press(11, 0);
    QVERIFY(m_form->table().HeaderHit);
    // The press alone only notes the column; the current cell moves when the sort runs.
    QCOMPARE(m_grid->col(), 2);

    QTest::keyClick(m_form.get(), Qt::Key_F5);
    // Sorted by the pressed column 11, prices 1200, 900, 50, and not by the current column 2. The
    // sort then makes column 11 current, keeps the row and uses up HeaderHit.
    QCOMPARE(m_form->table().ViewIdx, View({1, 0, 2}));
    QCOMPARE(m_grid->col(), 11);
    QCOMPARE(m_grid->row(), 3);
    QVERIFY(!m_form->table().HeaderHit);
    QCOMPARE(m_form->table().MouseCol, 11);

    // Without a new press on the header, F5 sorts the current column again.
    m_grid->setCurrentCell(6, 1);
    QTest::keyClick(m_form.get(), Qt::Key_F5);
    QCOMPARE(header(6), "Воз <");
}

void QueryCommandsTest::doubleClickOnHeaderSorts()
{
    show({{.club = "Сантос"}, {.club = "Арсенал"}, {.club = "Зенит"}});
    m_grid->setCurrentCell(2, 2);
    // A double click's first press and release come as a click does.
    QWidget *headerView = m_grid->horizontalHeader()->viewport();
    const QPoint point(m_grid->columnViewportPosition(5) + 5, 5);
    QTest::mouseClick(headerView, Qt::LeftButton, {}, point);
    QTest::mouseDClick(headerView, Qt::LeftButton, {}, point);

    // Downwards by club: Сантос, Зенит, Арсенал. A second sort would have reversed this, so the
    // order also shows that the double click sorted just once.
    QCOMPARE(m_form->table().ViewIdx, View({0, 2, 1}));
    QCOMPARE(header(5), "Клуб >");
    QCOMPARE(m_grid->col(), 5);
    QCOMPARE(m_grid->row(), 2);
    // The double click's second press comes after the sort and marks the header again.
    QVERIFY(m_form->table().HeaderHit);
}

void QueryCommandsTest::enterSortsOnlyAfterHeaderPress()
{
    show({{.age = "25"}, {.age = "30"}});
    m_grid->setFocus();
    // Before any press MouseRow is 0, as after a press on the header.
    QTest::keyClick(m_grid, Qt::Key_Return);
    QCOMPARE(m_form->table().ViewIdx, View({1, 0}));
    QCOMPARE(header(0), "№ >");

    // After a press on a player cell Enter opens the card instead.
    press(6, 1);
    ModalAnswer card([](QWidget *) {});
    QTest::keyClick(m_grid, Qt::Key_Enter);
    QCOMPARE(card.shown, 1);
    // Still the order left by the first Enter, so the second one did not sort.
    QCOMPARE(m_form->table().ViewIdx, View({1, 0}));
    QCOMPARE(header(0), "№ >");
}

void QueryCommandsTest::doubleClickOnPlayerDoesNotSort()
{
    show({{.age = "25"}, {.age = "30"}});
    // rowViewportPosition(1) is the second player, which is row 2 when the header is counted.
    const QPoint point(m_grid->columnViewportPosition(6) + 5, m_grid->rowViewportPosition(1) + 5);
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, point);
    ModalAnswer card([](QWidget *) {});
    QTest::mouseDClick(m_grid->viewport(), Qt::LeftButton, {}, point);
    QCOMPARE(card.shown, 1);
    QCOMPARE(m_form->table().ViewIdx, View({0, 1}));
    QCOMPARE(header(6), "Воз");
    QCOMPARE(m_form->table().MouseRow, 2);
    QCOMPARE(m_grid->row(), 2);
}

void QueryCommandsTest::failedSortKeepsView()
{
    show({{.tur = "5"}, {.tur = "x"}, {.tur = "7"}});
    // A reversed view, so that an untouched order can be told from one rebuilt from all players.
    m_form->table().ViewIdx = {2, 1, 0};
    m_form->FindDataOut();
    m_grid->setCurrentCell(1, 1);
    // The header press must win over the current column 1, whose cells would sort without an
    // error.
    press(13, 0);
    {
        MessageBoxCatcher catcher;
        QTest::keyClick(m_form.get(), Qt::Key_F5);
        QVERIFY2(catcher.text.contains("\"x\""), qPrintable(catcher.text));
    }
    const PlayerTable &table = m_form->table();
    QCOMPARE(table.ViewIdx, View({2, 1, 0}));
    checkGridShowsView();
    QCOMPARE(m_form->panelText(0), "Сортировка ...");
    // The direction, the header marker, the current column and HeaderHit all change even though
    // the sort fails; only the view keeps its old state.
    QVERIFY(!table.SortUp);
    QCOMPARE(header(13), "Тур >");
    QVERIFY(!table.HeaderHit);
    QCOMPARE(m_grid->col(), 13);
    QVERIFY(table.FoundIdx.isEmpty());
}

void QueryCommandsTest::sortOfEmptyView()
{
    // No call to show here, so SortUp is not forced to true: the first sort comes out as "<" and
    // flips it.
    m_form->FindDataOut();
    QTest::keyClick(m_form.get(), Qt::Key_F5);
    QVERIFY(m_form->table().SortUp);
    QCOMPARE(header(0), "№ <");
    QCOMPARE(m_form->panelText(3), "Игроков: 0");
    // The header and the one blank row of an empty grid.
    QCOMPARE(m_grid->rowCountWithHeader(), 2);
}

void QueryCommandsTest::salaryFilterCommand()
{
    show({{.zp = "10", .price = "100"}, {.zp = "30", .price = "100"}, {.zp = "1", .price = "5"}});
    // Reversed, so that the result shows the filter working through the current view in its order
    // and not through all players.
    m_form->table().ViewIdx = {2, 1, 0};
    m_form->FindDataOut();
    m_form->findChild<PlayerGridModel *>()->setHeaderText(12, "ЗП <");
    auto *groupBox = child<QGroupBox>("GroupBox2");
    QVERIFY(!groupBox->isVisible());

    // With the limit at 0 the command reveals the search box and drops nobody.
    QTest::keyClick(m_form.get(), Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(groupBox->isVisible());
    QCOMPARE(groupBox->title(), "Поиск");
    QCOMPARE(child<QSpinBox>("SpinEdit1")->value(), 0);
    QCOMPARE(m_form->table().ViewIdx, View({2, 1, 0}));

    child<QSpinBox>("SpinEdit1")->setValue(3);
    child<QAction>("NStat")->trigger();
    // Only index 1, with salary 30 at price 100, drops out. Unlike a search, the filter keeps the
    // sort marker in the header.
    QCOMPARE(m_form->table().ViewIdx, View({2, 0}));
    checkGridShowsView();
    QCOMPARE(header(12), "ЗП <");
    QVERIFY(m_form->table().SortUp);
    QCOMPARE(m_form->panelText(0), QString());
}

void QueryCommandsTest::failedSalaryFilterKeepsView()
{
    show({{.zp = "10", .price = "100"}, {.zp = "", .price = "100"}});
    {
        MessageBoxCatcher catcher;
        child<QAction>("NStat")->trigger();
        QVERIFY2(catcher.text.contains("\"\""), qPrintable(catcher.text));
    }
    QCOMPARE(m_form->table().ViewIdx, View({0, 1}));
    checkGridShowsView();
    QCOMPARE(m_form->panelText(0), "Поиск ...");
    // The box is revealed even when the filter then fails.
    QVERIFY(child<QGroupBox>("GroupBox2")->isVisible());
}

// The bad player is always added second, so every message says № 2. Each row spoils a single
// field, and "1 000" shows that a space inside a number is refused.
void QueryCommandsTest::failureNamesPlayerAndColumn_data()
{
    QTest::addColumn<Player>("player");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("message");
    QTest::newRow("search") << Player{.name = "Иван Петров", .age = ""} << "NSearch"
                            << "Игрок № 2 \"Иван Петров\", столбец \"Воз\": \"\" не является "
                               "целым числом";
    QTest::newRow("sort") << Player{.name = "Пётр", .tur = "x"} << "NSort"
                          << "Игрок № 2 \"Пётр\", столбец \"Тур\": \"x\" не является целым "
                             "числом";
    QTest::newRow("salary filter, salary")
        << Player{.name = "Олег", .zp = ""} << "NStat"
        << "Игрок № 2 \"Олег\", столбец \"ЗП\": \"\" не является целым числом";
    QTest::newRow("salary filter, price")
        << Player{.name = "Олег", .price = "1 000"} << "NStat"
        << "Игрок № 2 \"Олег\", столбец \"Цена\": \"1 000\" не является целым числом";
}

void QueryCommandsTest::failureNamesPlayerAndColumn()
{
    QFETCH(Player, player);
    QFETCH(QString, command);
    QFETCH(QString, message);
    show({Player{}, player});
    // The setup serves all the commands at once: the age limit is for the search, and column 13,
    // "Тур", is the one the sort row spoils.
    child<QSpinBox>("SpinEditAgeMin")->setValue(18);
    m_grid->setCurrentCell(13, 1);
    MessageBoxCatcher catcher;
    child<QAction>(command.toLatin1().constData())->trigger();
    QCOMPARE(catcher.text, message);
}

QTEST_MAIN(QueryCommandsTest)
#include "QueryCommandsTest.moc"
