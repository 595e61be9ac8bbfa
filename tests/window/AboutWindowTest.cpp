// SPDX-License-Identifier: GPL-3.0-or-later
#include "About/About.h"
#include "About/AboutSettings.h"
#include "Main/Main.h"
#include "WindowTestFixture.h"
#include "WindowTestSupport.h"
#include "widgets/WindowLook.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <memory>

namespace {

// Checks the about window that the main window holds as a child: how it opens and closes, its
// texts and look, its layout and its links. Before each test a new main window is shown and the
// link schemes are routed to m_links, so that a click is recorded instead of reaching the desktop.
// Tests that need the window open act on it from a ModalAnswer, inside its event loop; the others
// read its widgets while it is hidden.
const QStringList LinkSchemes = {"mailto", "http", "https"};

// No length is passed, so fromUtf16() reads up to the terminating zero, which each setting must
// have.
QString setting(const char16_t *value)
{
    return QString::fromUtf16(value);
}

} // namespace

// Stands in for the mail program and the browser: keeps every address it is asked to open.
class LinkCatcher final : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // QDesktopServices finds this by name, so it has to stay a slot called "open" that takes one
    // QUrl.
    void open(const QUrl &url) { opened << url; }
};

class AboutWindowTest final : public WindowTestFixture
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() by name, so these two replace the fixture's; its
    // cleanupTestCase() is inherited and still runs at the end.
    void init();
    void cleanup();

    void opensModal_data();
    void opensModal();
    void window();
    void layout_data();
    void layout();
    void gameNameEndsTheDescription();
    void linkOpensAndWindowStays_data();
    void linkOpensAndWindowStays();

private:
    // Hides the fixture's child(), which searches the main window; this one searches the about
    // window, for a QLabel unless told otherwise.
    template <typename T = QLabel> T *child(const char *name) const
    {
        T *widget = m_about->findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("no child %s", name);
        return widget;
    }

    // Owned by the main window: it is gone once cleanup() has run, and init() looks it up again.
    TFormAbout *m_about = nullptr;
    LinkCatcher m_links;
};

void AboutWindowTest::init()
{
    showForm();
    m_about = m_form->findChild<TFormAbout *>();
    QVERIFY(m_about);
    m_links.opened.clear();
    for (const QString &scheme : LinkSchemes)
        QDesktopServices::setUrlHandler(scheme, &m_links, "open");
}

void AboutWindowTest::cleanup()
{
    // The handlers are set for the whole process, so each one registered in init() is taken back
    // here.
    for (const QString &scheme : LinkSchemes)
        QDesktopServices::unsetUrlHandler(scheme);
    WindowTestFixture::cleanup();
}

void AboutWindowTest::opensModal_data()
{
    QTest::addColumn<bool>("key");
    QTest::newRow("F1") << true;
    QTest::newRow("toolbar button") << false;
}

void AboutWindowTest::opensModal()
{
    QFETCH(bool, key);
    DialogKeys keys;
    // Must exist before the window opens: the checks below read its results as soon as the key
    // press or click returns, and so count on that call lasting until the window closes.
    ModalAnswer answer([&](QWidget *) { keys = pressEscapeThenEnter(m_about); });
    if (key)
        QTest::keyClick(m_form.get(), Qt::Key_F1);
    else
        m_form->findChild<QToolButton *>("ToolButtonAbout")->click();
    QCOMPARE(answer.shown, 1);
    QVERIFY(keys.modal);
    QCOMPARE(keys.focus, "OKButton");
    // A QDialog closes on Escape by default; this one must stay open, and Enter on the focused OK
    // button then accepts it.
    QVERIFY(keys.openAfterEscape);
    QVERIFY(!keys.openAfterEnter);
    QCOMPARE(m_about->result(), int(QDialog::Accepted));
    // Opening must show the window found in init() and not add another.
    QCOMPARE(m_form->findChildren<TFormAbout *>().size(), 1);
}

void AboutWindowTest::window()
{
    QCOMPARE(m_about->windowTitle(), "О программе");
    // Equal minimum and maximum sizes keep the user from resizing the window.
    QCOMPARE(m_about->minimumSize(), QSize(309, 190));
    QCOMPARE(m_about->maximumSize(), QSize(309, 190));
    QVERIFY(
        !(m_about->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(!m_about->isVisible());

    QCOMPARE(child("Version")->text(), "Версия 4.3");
    QCOMPARE(child("Label3")->text(), "Торнео");
    QCOMPARE(child("LabelAuthor")->text(), "Автор:");
    QCOMPARE(child("Label1")->text(), "E-mail:");
    QCOMPARE(child("Label2")->text(), setting(AboutSettings::AuthorName));
    QCOMPARE(child("Comments")->text(), setting(AboutSettings::AuthorEmail));
    QVERIFY(child("ProductName")->text().startsWith("Программа для сортировки"));
    // The sentence runs on into Label3, which holds the game's name, so this text stops at the
    // preposition.
    QVERIFY(child("ProductName")->text().endsWith(" в"));
    QVERIFY(!child("ProgramIcon")->pixmap().isNull());
    QVERIFY(QRect(QPoint(), child("ProgramIcon")->size())
                .contains(QRect(QPoint(), child("ProgramIcon")->pixmap().size())));

    const QList<QAbstractButton *> buttons = m_about->findChildren<QAbstractButton *>();
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons[0]->text(), "OK");
    QVERIFY(qobject_cast<QPushButton *>(buttons[0])->isDefault());

    // Only the three links have a hint, the hand cursor and the link colour.
    const QMap<QString, QString> hints = {
        {"Label3", "Открыть сайт"}, {"Label2", "Открыть профайл"}, {"Comments", "Написать письмо"}};
    const QColor linkColour = m_about->palette().color(QPalette::Highlight);
    const QColor textColour = m_about->palette().color(QPalette::WindowText);
    // If the two colours were equal, the colour check in the loop could not tell a link from a
    // plain label.
    QVERIFY(linkColour != textColour);
    // Every label in the program's look: "MS Sans Serif" or what stands for it on the system.
    QWidget look;
    setWindowLook(&look);
    for (QLabel *label : m_about->findChildren<QLabel *>()) {
        const QString name = label->objectName();
        const bool link = hints.contains(name);
        // For a label not in the map value() gives an empty string, so this also checks that it
        // has no hint.
        QCOMPARE(label->toolTip(), hints.value(name));
        QCOMPARE(label->cursor().shape(), link ? Qt::PointingHandCursor : Qt::ArrowCursor);
        QCOMPARE(label->palette().color(QPalette::WindowText), link ? linkColour : textColour);
        QCOMPARE(label->font().families(), look.font().families());
        QCOMPARE(label->font().pixelSize(), 11);
    }
    QVERIFY(child("Comments")->autoFillBackground());
    QCOMPARE(child("Comments")->palette().color(QPalette::Window),
             m_about->palette().color(QPalette::Button));
}

void AboutWindowTest::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    // A width of 0 stands for "as wide as the text".
    QTest::newRow("panel") << "Panel1" << QRect(9, 9, 288, 130);
    QTest::newRow("OK") << "OKButton" << QRect(113, 151, 79, 27);
    QTest::newRow("description") << "ProductName" << QRect(9, 17, 0, 14);
    QTest::newRow("version") << "Version" << QRect(9, 34, 0, 14);
    QTest::newRow("picture") << "ProgramIcon" << QRect(9, 60, 51, 52);
    QTest::newRow("author caption") << "LabelAuthor" << QRect(95, 69, 0, 14);
    QTest::newRow("author") << "Label2" << QRect(136, 69, 0, 14);
    QTest::newRow("e-mail caption") << "Label1" << QRect(95, 86, 0, 14);
    QTest::newRow("e-mail") << "Comments" << QRect(131, 86, 0, 14);
}

void AboutWindowTest::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    auto *widget = m_about->findChild<QWidget *>(name);
    QVERIFY(widget);
    // The panel and the button lie directly in the window, everything else in the panel; pos()
    // counts from that parent, as do the rows' coordinates.
    QCOMPARE(widget->parentWidget(), name == "Panel1" || name == "OKButton"
                                         ? static_cast<QWidget *>(m_about)
                                         : child<QWidget>("Panel1"));
    QCOMPARE(widget->pos(), geometry.topLeft());
    QCOMPARE(widget->height(), geometry.height());
    if (geometry.width() > 0)
        QCOMPARE(widget->width(), geometry.width());
    else
        QCOMPARE(widget->width(), widget->sizeHint().width());
}

void AboutWindowTest::gameNameEndsTheDescription()
{
    const QRect description = child("ProductName")->geometry();
    const QRect game = child("Label3")->geometry();
    const int space = m_about->fontMetrics().horizontalAdvance(u' ');
    QCOMPARE(game.y(), description.y());
    // QRect::right() is left + width - 1, hence the extra 1: a description at 9 that is 200 wide
    // has right() 208, and a name starting at 212 leaves 212 - 208 - 1 = 3 pixels.
    QCOMPARE(game.left() - description.right() - 1, space);
    // A child widget is clipped to its parent, so a name reaching past the panel would be cut off.
    QVERIFY(QRect(QPoint(), child<QWidget>("Panel1")->size()).contains(game));
}

void AboutWindowTest::linkOpensAndWindowStays_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QUrl>("target");
    QTest::newRow("e-mail") << "Comments" << QUrl(setting(AboutSettings::MailLink));
    QTest::newRow("game") << "Label3" << QUrl(setting(AboutSettings::SiteUrl));
    QTest::newRow("profile") << "Label2" << QUrl(setting(AboutSettings::ProfileUrl));
}

void AboutWindowTest::linkOpensAndWindowStays()
{
    QFETCH(QString, link);
    QFETCH(QUrl, target);
    // Filled in by the answer and checked after it: a failed QVERIFY returns just from the
    // function it stands in, which there would be the lambda.
    bool stayed = false;
    ModalAnswer answer([&](QWidget *) {
        auto *label = m_about->findChild<QLabel *>(link);
        QTest::mouseClick(label, Qt::LeftButton);
        QTest::mouseClick(label, Qt::LeftButton);
        // A press on the caption beside it opens nothing.
        QTest::mouseClick(child("Label1"), Qt::LeftButton);
        // Read before OK is clicked, since that click closes the window.
        stayed = m_about->isVisible() && QApplication::activeModalWidget() == m_about;
        child<QPushButton>("OKButton")->click();
    });
    QTest::keyClick(m_form.get(), Qt::Key_F1);
    QCOMPARE(answer.shown, 1);
    QVERIFY(stayed);
    // Two clicks on the link give its target twice, so the window still took clicks after the
    // first; a third entry would come from the caption.
    QCOMPARE(m_links.opened, QList<QUrl>({target, target}));
}

// The Q_OBJECT classes are defined in this source file, so their moc output has to be included
// after them.
QTEST_MAIN(AboutWindowTest)
#include "AboutWindowTest.moc"
