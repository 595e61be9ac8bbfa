// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/Main.h"
#include "Main/PlayerGrid.h"
#include "PlayerFixture.h"
#include "WindowTestFixture.h"
#include "WindowTestSupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <memory>

Q_DECLARE_METATYPE(QList<Player>)

namespace {

// Counts the wheel turns that reach a widget.
class WheelCounter final : public QObject
{
public:
    int turns = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Wheel)
            ++turns;
        return false;
    }
};

// Notches of the wheel over the middle of a control, delivered as the window system does: to
// the widget under the pointer, and on to its parents while none takes it.
void turnWheel(QWidget *control, int notches)
{
    const QPoint centre = control->rect().center();
    QWidget *target = control->childAt(centre);
    if (!target)
        target = control;
    const QPointF at = target->mapFrom(control, centre);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent would mark it as the program's own, which no widget passes on.
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(target, &event);
}

} // namespace

class SearchFormTest : public WindowTestFixture
{
    Q_OBJECT

private slots:
    void emptiedFieldCountsAsZero_data();
    void emptiedFieldCountsAsZero();
    void numberPastMaximumCountsAsMaximum_data();
    void numberPastMaximumCountsAsMaximum();
    void wheelChangesOnlyTheFocusedControl_data();
    void wheelChangesOnlyTheFocusedControl();
    void listsScrollAndLookAsThePositionList_data();
    void listsScrollAndLookAsThePositionList();
};

void SearchFormTest::emptiedFieldCountsAsZero_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");
    QTest::addColumn<QKeySequence>("command");
    QTest::addColumn<QList<Player>>("players");
    QTest::addColumn<View>("found");
    const QKeySequence search(Qt::Key_F7);
    const QKeySequence salaryFilter(Qt::CTRL | Qt::SHIFT | Qt::Key_F5);
    const QList<Player> ages = {{.age = "20"}, {.age = "30"}};
    // With the old value the search would keep one of the two players.
    QTest::newRow("age minimum") << "SpinEditAgeMin" << 25 << search << ages << View({0, 1});
    QTest::newRow("age maximum") << "SpinEditAgeMax" << 25 << search << ages << View({0, 1});
    QTest::newRow("price maximum")
        << "SpinEditPriceMax" << 3000 << search
        << QList<Player>({{.price = "2500"}, {.price = "4100"}}) << View({0, 1});
    // The "Тур" maximum is always applied: emptied, it keeps only the players of round 0.
    QTest::newRow("Тур maximum") << "SpinEditTurMax" << 30 << search
                                 << QList<Player>({{.tur = "0"}, {.tur = "5"}}) << View({0});
    // Ten rounds would drop both; no rounds keeps every player whose price is above 0.
    QTest::newRow("rounds") << "SpinEdit1" << 10 << salaryFilter
                            << QList<Player>({{.zp = "9", .price = "100"},
                                              {.zp = "45", .price = "101"},
                                              {.zp = "1", .price = "0"}})
                            << View({0, 1});
}

void SearchFormTest::emptiedFieldCountsAsZero()
{
    QFETCH(QString, name);
    QFETCH(int, value);
    QFETCH(QKeySequence, command);
    QFETCH(QList<Player>, players);
    QFETCH(View, found);
    fillTable(m_form->table(), players);
    m_form->FindDataOut();
    child<QGroupBox>("GroupBox2")->show();
    auto *spinEdit = child<QSpinBox>(name);
    spinEdit->setValue(value);

    // The user clears the field and, still in it, runs the command by its key.
    spinEdit->setFocus();
    QVERIFY(spinEdit->hasFocus());
    QWidget *editor = QApplication::focusWidget();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QCOMPARE(spinEdit->text(), QString());
    QTest::keySequence(editor, command);

    QCOMPARE(m_form->table().ViewIdx, found);
    QCOMPARE(m_form->panelText(3), QStringLiteral("Игроков: %1").arg(found.size()));
    // Leaving the field shows the 0 it counted as, not the old value.
    m_form->grid()->setFocus();
    QCOMPARE(spinEdit->text(), "0");
    QCOMPARE(spinEdit->value(), 0);
}

void SearchFormTest::numberPastMaximumCountsAsMaximum_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QKeySequence>("command");
    QTest::addColumn<QList<Player>>("players");
    QTest::addColumn<View>("found");
    QTest::addColumn<QString>("shown");
    const QKeySequence search(Qt::Key_F7);
    // Cut to its first digits, the typed number would drop the second player.
    QTest::newRow("price maximum")
        << "SpinEditPriceMax"
        << "60000" << search << QList<Player>({{.price = "2500"}, {.price = "50000"}})
        << View({0, 1}) << "50000";
    QTest::newRow("age maximum") << "SpinEditAgeMax"
                                 << "77" << search << QList<Player>({{.age = "20"}, {.age = "45"}})
                                 << View({0, 1}) << "50";
    QTest::newRow("ЗП maximum") << "SpinEditZPMax"
                                << "1234" << search << QList<Player>({{.zp = "35"}, {.zp = "400"}})
                                << View({0, 1}) << "500";
    // Past the maximum of every bound, the minimum keeps only what reaches the maximum.
    QTest::newRow("age minimum") << "SpinEditAgeMin"
                                 << "99" << search << QList<Player>({{.age = "20"}, {.age = "50"}})
                                 << View({1}) << "50";
    // Ten rounds drop both players; one round, the text cut to its first digit, keeps both.
    QTest::newRow("rounds") << "SpinEdit1"
                            << "15" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F5)
                            << QList<Player>(
                                   {{.zp = "9", .price = "100"}, {.zp = "45", .price = "101"}})
                            << View() << "10";
}

void SearchFormTest::numberPastMaximumCountsAsMaximum()
{
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QKeySequence, command);
    QFETCH(QList<Player>, players);
    QFETCH(View, found);
    QFETCH(QString, shown);
    fillTable(m_form->table(), players);
    m_form->FindDataOut();
    child<QGroupBox>("GroupBox2")->show();
    auto *spinEdit = child<QSpinBox>(name);

    // The user types the number over the field's text and, still in it, runs the command.
    spinEdit->setFocus();
    QWidget *editor = QApplication::focusWidget();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, typed);
    QCOMPARE(spinEdit->text(), typed);
    QTest::keySequence(editor, command);

    QCOMPARE(m_form->table().ViewIdx, found);
    m_form->grid()->setFocus();
    QCOMPARE(spinEdit->text(), shown);
    QCOMPARE(spinEdit->value(), shown.toInt());
}

void SearchFormTest::wheelChangesOnlyTheFocusedControl_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("focused");
    for (const char *name : {"SpinEditAgeMin", "SpinEditPriceMax", "SpinEditTurMax", "SpinEdit1",
                             "ComboBoxPos", "ComboBoxExCountry", "ComboBoxClub"}) {
        QTest::addRow("%s, unfocused", name) << QString::fromLatin1(name) << false;
        QTest::addRow("%s, focused", name) << QString::fromLatin1(name) << true;
    }
}

void SearchFormTest::wheelChangesOnlyTheFocusedControl()
{
    QFETCH(QString, name);
    QFETCH(bool, focused);
    fillTable(m_form->table(), {{.country = "Бразилия", .club = "Аякс"}, {}, {}});
    m_form->FindDataOut();
    for (const char *box : {"ComboBoxExCountry", "ComboBoxClub"}) {
        auto *combo = child<QComboBox>(box);
        combo->addItems({"Бразилия", "Россия"});
        combo->setCurrentIndex(1);
    }
    child<QComboBox>("ComboBoxPos")->setCurrentIndex(1);
    child<QGroupBox>("GroupBox2")->show();
    for (QSpinBox *spinEdit : m_form->findChildren<QSpinBox *>())
        spinEdit->setValue(5);

    auto *control = child<QWidget>(name);
    auto *spinEdit = qobject_cast<QSpinBox *>(control);
    auto *combo = qobject_cast<QComboBox *>(control);
    const auto state = [&] { return spinEdit ? spinEdit->value() : combo->currentIndex(); };
    m_form->grid()->setFocus();
    if (focused)
        control->setFocus();
    QCOMPARE(control->hasFocus(), focused);
    WheelCounter around;
    control->parentWidget()->installEventFilter(&around);
    const int before = state();

    // A spin edit steps up, a combo box moves to the next item.
    turnWheel(control, spinEdit ? 1 : -1);

    QCOMPARE(state(), focused ? before + 1 : before);
    // Nothing around it gets the turn either.
    QCOMPARE(around.turns, 0);
}

void SearchFormTest::listsScrollAndLookAsThePositionList_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("items");
    QTest::newRow("112 countries") << "ComboBoxExCountry" << 113;
    QTest::newRow("100 000 clubs") << "ComboBoxClub" << 100'001;
}

void SearchFormTest::listsScrollAndLookAsThePositionList()
{
    QFETCH(QString, name);
    QFETCH(int, items);
    QTemporaryDir dir;
    QStringList records;
    for (int k = 0; k < 100'000; ++k) {
        records << QStringLiteral("1/Игрок/Страна %1/Клуб %2/ЦП/24/60/35/70/95/0/2500/"
                                  "0/0/0/0/0/0/0/0/0/0/5")
                       .arg(k % 112)
                       .arg(k);
    }
    m_form->openMarketList(writeMarketList(dir, records));

    // Each list open on its second item, as the user sees it: rows, bar and highlight.
    struct Shown
    {
        bool visible;
        QRect row;
        QImage picture;
        QString delegate;
        bool scrollBar;
    };
    const auto open = [](QComboBox *box) {
        box->setCurrentIndex(1);
        box->showPopup();
        QAbstractItemView *list = box->view();
        const bool visible = QTest::qWaitFor([list] { return list->isVisible(); });
        const QRect row = list->visualRect(list->model()->index(1, 0));
        const Shown shown = {visible, row, list->viewport()->grab().toImage(),
                             QString::fromLatin1(list->itemDelegate()->metaObject()->className()),
                             list->verticalScrollBar()->isVisible()};
        box->hidePopup();
        return shown;
    };
    auto *box = child<QComboBox>(name);
    QCOMPARE(box->count(), items);
    const Shown position = open(child<QComboBox>("ComboBoxPos"));
    const Shown list = open(box);

    QVERIFY(position.visible && list.visible);
    QVERIFY(list.scrollBar);
    QCOMPARE(list.row.height(), position.row.height());
    QCOMPARE(list.delegate, position.delegate);
    // The highlight's colour beside the text, on the current row and not on the next one.
    const auto beside = [](const Shown &shown, int rows) {
        return shown.picture.pixelColor(shown.row.left() + 2,
                                        shown.row.center().y() + rows * shown.row.height());
    };
    QCOMPARE(beside(list, 0), beside(position, 0));
    QCOMPARE(beside(list, 1), beside(position, 1));
    QVERIFY(beside(list, 0) != beside(list, 1));
}

QTEST_MAIN(SearchFormTest)
#include "SearchFormTest.moc"
