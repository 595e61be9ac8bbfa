// SPDX-License-Identifier: GPL-3.0-or-later
#include "About/About.h"
#include "About/AboutSettings.h"
#include "Info/Info.h"
#include "Main/Main.h"
#include "Main/PlayerGrid.h"
#include "WindowTestFixture.h"
#include "WindowTestSupport.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>

namespace {

// What a screen reader learns of one control.
struct Heard
{
    QAccessible::Role role;
    QString name;
    QString description;

    bool operator==(const Heard &) const = default;
};

char *toString(const Heard &heard)
{
    return QTest::toString(
        QStringLiteral("%1 \"%2\" \"%3\"").arg(int(heard.role)).arg(heard.name, heard.description));
}

Heard heard(QAccessibleInterface *iface)
{
    return {iface->role(), iface->text(QAccessible::Name), iface->text(QAccessible::Description)};
}

Heard heard(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    if (!iface)
        qFatal("no accessible interface for %s", qPrintable(object->objectName()));
    return heard(iface);
}

// The interfaces below one, depth first, as a screen reader walks them; a table's cells and a
// box's list are the table's and the box's own.
void walk(QAccessibleInterface *iface, QList<QAccessibleInterface *> &found)
{
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        if (!child)
            continue;
        found << child;
        if (child->role() != QAccessible::Table && child->role() != QAccessible::ComboBox)
            walk(child, found);
    }
}

QString setting(const char16_t *value)
{
    return QString::fromUtf16(value);
}

} // namespace

Q_DECLARE_METATYPE(QAccessible::Role)

// Stands in for the mail program and the browser.
class OpenedLinks final : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened << url; }
};

class AccessibilityTest final : public WindowTestFixture
{
    Q_OBJECT

private slots:
    void init();

    void mainWindowControl_data();
    void mainWindowControl();
    void everyVisibleControlHasItsOwnName();
    void gridTable();
    void cardReadsItsContents();
    void aboutReadsItsTextsAndLinks();

private:
    void openSampleList();

    QTemporaryDir m_dir;
    PlayerGrid *m_grid = nullptr;
};

void AccessibilityTest::init()
{
    showForm();
    m_grid = m_form->grid();
}

void AccessibilityTest::openSampleList()
{
    open(writeMarketList(m_dir, samplePlayers()));
    QCOMPARE(m_grid->rowCountWithHeader(), 4);
}

void AccessibilityTest::mainWindowControl_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");

    QTest::newRow("position box") << "ComboBoxPos" << QAccessible::ComboBox << "Позиция"
                                  << "";
    QTest::newRow("country box") << "ComboBoxExCountry" << QAccessible::ComboBox << "Страна"
                                 << "";
    QTest::newRow("club box") << "ComboBoxClub" << QAccessible::ComboBox << "Клуб"
                              << "";
    const QList<std::pair<const char *, const char *>> bounds = {
        {"Age", "Возраст"}, {"Talent", "Талант"}, {"Power", "Сила"}, {"Health", "Здоровье"},
        {"Price", "Цена"},  {"ZP", "ЗП"},         {"Tur", "Тур"}};
    for (const auto &[field, label] : bounds) {
        QTest::addRow("%s min", field)
            << QStringLiteral("SpinEdit%1Min").arg(field) << QAccessible::SpinBox
            << QStringLiteral("%1, минимум").arg(label) << "Минимальное значение для поиска";
        QTest::addRow("%s max", field)
            << QStringLiteral("SpinEdit%1Max").arg(field) << QAccessible::SpinBox
            << QStringLiteral("%1, максимум").arg(label) << "Максимальное значение для поиска";
    }
    QTest::newRow("rounds") << "SpinEdit1" << QAccessible::SpinBox << "Туры"
                            << "";
    QTest::newRow("in the found") << "CheckBox1" << QAccessible::CheckBox << "в найденом"
                                  << "";
    const QList<std::array<const char *, 3>> buttons = {
        {"ToolButtonClear", "Очистить", "Очистить (F2)"},
        {"ToolButtonOpen", "Открыть", "Открыть (F3)"},
        {"ToolButtonSort", "Сортировка", "Сортировка  (F5)"},
        {"ToolButtonSearch", "Поиск", "Поиск (F7)"},
        {"ToolButtonExcel", "Экспорт", "Экспорт в Excel (F8)"},
        {"ToolButtonStat", "Статистика", "Статистика (F9)"},
        {"ToolButtonExit", "Выход", "Выход (F10)"},
        {"ToolButtonAbout", "О программе", "О программе (F1)"}};
    for (const auto &[button, name, hint] : buttons)
        QTest::newRow(button) << button << QAccessible::Button << name << hint;
    QTest::newRow("grid") << "StringGrid1" << QAccessible::Table << "Игроки"
                          << "";
}

void AccessibilityTest::mainWindowControl()
{
    QFETCH(QString, object);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QFETCH(QString, description);

    QCOMPARE(heard(childOf<QWidget>(m_form.get(), qPrintable(object))),
             (Heard{role, name, description}));
}

void AccessibilityTest::everyVisibleControlHasItsOwnName()
{
    openSampleList();
    QList<QAccessibleInterface *> found;
    walk(QAccessible::queryAccessibleInterface(m_form.get()), found);
    const QList<QAccessible::Role> controls = {QAccessible::ComboBox, QAccessible::SpinBox,
                                               QAccessible::Button, QAccessible::Table};
    QStringList names;
    for (QAccessibleInterface *iface : found) {
        if (controls.contains(iface->role()) && !iface->state().invisible)
            names << iface->text(QAccessible::Name);
    }
    // Three boxes, fourteen fields, eight buttons and the grid.
    QCOMPARE(names.size(), 26);
    QVERIFY2(!names.contains(QString()), qPrintable(names.join(u'|')));
    QCOMPARE(QSet<QString>(names.cbegin(), names.cend()).size(), names.size());
}

void AccessibilityTest::gridTable()
{
    openSampleList();
    QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(m_grid);
    QAccessibleTableInterface *table = grid->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->columnCount(), 14);
    QCOMPARE(table->rowCount(), 3);
    QStringList headers;
    for (int c = 0; c < table->columnCount(); ++c)
        headers << table->columnDescription(c);
    QCOMPARE(headers, QStringList({"№", "П", "Имя", "", "Страна", "Клуб", "Воз", "Тал", "Сил", "Зд",
                                   "СВ", "Цена", "ЗП", "Тур"}));

    // The second player: his name as it stands, the flag cell read as his country.
    QCOMPARE(table->cellAt(1, 2)->text(QAccessible::Name), "Пауло Силва");
    QCOMPARE(table->cellAt(1, 3)->text(QAccessible::Name), "Голландия");
    QCOMPARE(table->cellAt(2, 3)->text(QAccessible::Name), "Атлантида");
    // What the clipboard and the export read of the flag column stays empty.
    QCOMPARE(m_grid->cellText(3, 2), "");
}

void AccessibilityTest::cardReadsItsContents()
{
    openSampleList();
    m_grid->setFocus();
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, cellCentre(m_grid, 2, 2));
    QString description;
    QList<Heard> values;
    Heard flag{};
    Heard position{};
    ModalAnswer answer([&](QWidget *modal) {
        auto *card = qobject_cast<TFormInfo *>(modal);
        QVERIFY(card);
        description = heard(card).description;
        for (const char *label : {"LabelN", "LabelName", "LabelAge", "LabelSV", "LabelTur"})
            values << heard(childOf<QLabel>(card, label));
        flag = heard(childOf<QLabel>(card, "ImageFlag"));
        position = heard(childOf<QLabel>(card, "ImagePlayer"));
        childOf<QPushButton>(card, "OKButton")->click();
    });
    QTest::keyClick(m_grid, Qt::Key_Return);
    QCOMPARE(answer.shown, 1);

    QCOMPARE(description, "Имя: Пауло Силва, Страна: Голландия, Позиция: ЛФ, Номер: 2, "
                          "Клуб: Аякс, Возраст: 27, Талант: 75, Сила: 81, Здоровье: 90, "
                          "СВ: р22ф31, Цена: 4100, ЗП: 48, Тур: 12");
    const QStringList names = {"Номер 2", "Имя Пауло Силва", "Возраст 27", "СВ р22ф31", "Тур 12"};
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(values[i].name, names[i]);
    QCOMPARE(flag, (Heard{QAccessible::Graphic, "Голландия", "Голландия"}));
    QCOMPARE(position, (Heard{QAccessible::Graphic, "ЛФ", "ЛФ"}));
}

void AccessibilityTest::aboutReadsItsTextsAndLinks()
{
    auto *about = m_form->findChild<TFormAbout *>();
    QVERIFY(about);
    QCOMPARE(heard(about).description,
             QStringLiteral("Программа для сортировки трансфер-листа в Торнео, %1, Автор: %2, "
                            "E-mail: %3")
                 .arg(setting(AboutSettings::VersionText), setting(AboutSettings::AuthorName),
                      setting(AboutSettings::AuthorEmail)));

    OpenedLinks links;
    for (const char *scheme : {"mailto", "http", "https"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &links, "open");
    const auto unset = qScopeGuard([] {
        for (const char *scheme : {"mailto", "http", "https"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    });
    const QList<std::tuple<const char *, QString, QString, QString>> expected = {
        {"Label3", "Торнео", "Открыть сайт", setting(AboutSettings::SiteUrl)},
        {"Label2", setting(AboutSettings::AuthorName), "Открыть профайл",
         setting(AboutSettings::ProfileUrl)},
        {"Comments", setting(AboutSettings::AuthorEmail), "Написать письмо",
         setting(AboutSettings::MailLink)},
    };
    for (const auto &[object, name, hint, target] : expected) {
        QLabel *label = childOf<QLabel>(about, object);
        QAccessibleInterface *link = QAccessible::queryAccessibleInterface(label);
        QCOMPARE(heard(link), (Heard{QAccessible::Link, name, hint}));
        QAccessibleActionInterface *actions = link->actionInterface();
        QVERIFY(actions);
        QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        links.opened.clear();
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(links.opened, QList<QUrl>{QUrl(target)});
        // A link is no tab stop.
        QVERIFY(!(label->focusPolicy() & Qt::TabFocus));
    }
}

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
