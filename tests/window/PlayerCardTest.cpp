// SPDX-License-Identifier: GPL-3.0-or-later
#include "Info/Info.h"
#include "Main/Main.h"
#include "Main/PlayerGrid.h"
#include "WindowTestFixture.h"
#include "WindowTestSupport.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Tests the player card, the modal dialog that the main form opens for the current row of the
// grid. Tests that read the card pass a gesture to openCard, which reads the open dialog into a
// CardView and presses OK, so the comparisons run after it has closed. Others inspect the closed
// dialog directly or drive it with keys. Whether a gesture opens the card depends on MouseRow in
// the form's table, which the tests set by hand just before the gesture. Expected pictures are cut
// from the program's own resource strips, so a test names only an index. The order of the names
// here fixes the order of values throughout.
const QStringList ValueLabels = {"LabelN",      "LabelName",  "LabelClub",   "LabelAge",
                                 "LabelTalent", "LabelPower", "LabelHealth", "LabelSV",
                                 "LabelPrice",  "LabelZP",    "LabelTur"};

// The card's values for each sample player, in the order of ValueLabels.
const QList<QStringList> SampleCards = {
    {"1", "Иван Петров", "Зенит", "24", "61", "72", "95", "у25", "2500", "35", "5"},
    {"2", "Пауло Силва", "Аякс", "27", "75", "81", "90", "р22ф31", "4100", "48", "12"},
    {"3", "Ким Ли", "Звезда", "19", "44", "55", "80", "", "900", "15", "3"},
};

// What one showing of the card held, read while it was open.
struct CardView
{
    // Texts in the order of ValueLabels; the list stays empty when no card opened.
    QStringList values;
    QString positionHint;
    QString countryHint;
    QImage flag;
    QImage player;
};

// Brings the label's pixmap into the same pixel format as stripPicture does, because images of
// different formats compare as unequal even when they look alike. A label without a pixmap gives a
// null image.
QImage shownPicture(const QLabel *label)
{
    return label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Cuts one picture out of a horizontal strip, counting from 0 at the left: flag 141 at 62 pixels
// wide starts at x = 141 * 62 = 8742. An index beyond the strip gives blank pixels, not an error,
// because QImage::copy fills whatever lies outside the source.
QImage stripPicture(const QString &strip, QSize size, int index)
{
    return QImage(strip)
        .copy(QRect(QPoint(index * size.width(), 0), size))
        .convertToFormat(QImage::Format_ARGB32);
}

// Index 0 is the picture expected for an empty or unknown country.
QImage flagPicture(int index)
{
    return stripPicture(":/flags/flags-62x42.png", QSize(62, 42), index);
}

// A negative index stands for "no picture" and gives a null image, which equals what shownPicture
// returns for a label that has no pixmap.
QImage groupPicture(int index)
{
    return index < 0 ? QImage() : stripPicture(":/pictures/players-62.png", QSize(62, 62), index);
}

// The kinds of input that lastPressDecides can perform, as an enum so that a data row can name
// one.
enum class Gesture
{
    Enter,
    OtherKey,
    DoubleClickCell,
    DoubleClickHeader,
    DoubleClickBelow
};

} // namespace

// Lets addColumn and QFETCH carry a Gesture in a QVariant. It specialises a Qt template, so it has
// to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Gesture)

class PlayerCardTest final : public WindowTestFixture
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again before each data row.
    void init();

    void cardWindow();
    void layout_data();
    void layout();
    void doubleClickShowsCurrentRow();
    void emptyViewShowsEmptyCard();
    void numberIsTheFileNumberAfterSort();
    void lastPressDecides_data();
    void lastPressDecides();
    void flag_data();
    void flag();
    void positionPicture_data();
    void positionPicture();
    void enterClosesEscapeDoesNot();

private:
    // Runs the gesture and reads the card if one opens; shown counts the cards opened.
    CardView openCard(const std::function<void()> &gesture, int *shown = nullptr);
    void openSampleList();
    void clickCell(int column, int row);

    // One directory for the whole run, since a single test object serves all the tests.
    QTemporaryDir m_dir;
    // Both pointers belong to the form and are looked up again in init, so they must not be kept
    // from one test to the next.
    TFormInfo *m_card = nullptr;
    PlayerGrid *m_grid = nullptr;
};

void PlayerCardTest::init()
{
    // Has to come first: the lookups below go through m_form.
    showForm();
    m_card = m_form->findChild<TFormInfo *>();
    QVERIFY(m_card);
    m_grid = m_form->grid();
    m_grid->setFocus();
}

// Writes the sample players to a file and opens it through the form, as a user's list would be.
// Four rows are the header and three players. A failed comparison here returns only from this
// helper; the calling test runs on, though it is already marked as failed.
void PlayerCardTest::openSampleList()
{
    m_form->openMarketList(writeMarketList(m_dir, samplePlayers()));
    QCOMPARE(m_grid->rowCountWithHeader(), 4);
}

// Clicks with the mouse instead of setting the current cell, so the form sees the press too. Rows
// count the header as 0, which makes row 1 the first player.
void PlayerCardTest::clickCell(int column, int row)
{
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, cellCentre(m_grid, column, row));
    QCOMPARE(m_grid->row(), row);
    QCOMPARE(m_grid->col(), column);
}

// The answer must exist before the gesture runs, because a modal card blocks inside the gesture
// until the callback closes it. When no card opens, the callback never runs, the returned view
// stays empty and shown becomes 0.
CardView PlayerCardTest::openCard(const std::function<void()> &gesture, int *shown)
{
    // Declared before the answer, whose callback writes into it by reference.
    CardView view;
    ModalAnswer answer([&view](QWidget *modal) {
        auto *card = qobject_cast<TFormInfo *>(modal);
        QVERIFY(card);
        for (const QString &name : ValueLabels)
            view.values << card->findChild<QLabel *>(name)->text();
        const auto *player = card->findChild<QLabel *>("ImagePlayer");
        const auto *flag = card->findChild<QLabel *>("ImageFlag");
        // Hints as the tooltip shows them.
        view.positionHint = shownText(player->toolTip());
        view.countryHint = shownText(flag->toolTip());
        view.player = shownPicture(player);
        view.flag = shownPicture(flag);
        // Comes last, since pressing OK ends the dialog and lets the gesture return.
        card->findChild<QPushButton *>("OKButton")->click();
    });
    gesture();
    if (shown)
        *shown = answer.shown;
    return view;
}

void PlayerCardTest::cardWindow()
{
    QCOMPARE(m_card->windowTitle(), "Информация");
    // Equal minimum and maximum sizes mean the user cannot resize the card.
    QCOMPARE(m_card->minimumSize(), QSize(330, 398));
    QCOMPARE(m_card->maximumSize(), QSize(330, 398));
    QVERIFY(
        !(m_card->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(m_card->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!m_card->isVisible());

    // Made once, after the About window.
    const QObjectList children = m_form->children();
    QCOMPARE(m_form->findChildren<TFormInfo *>().size(), 1);
    // QObject lists children in the order they were added, so a smaller index means added earlier.
    QVERIFY(children.indexOf(m_form->findChild<QDialog *>("FormAbout")) < children.indexOf(m_card));

    for (QLabel *label : m_card->findChildren<QLabel *>(QRegularExpression("^Label"))) {
        // Captions are "Label" followed by digits alone: Label7 is one, LabelF is a value.
        // Captions are bold and have text, while values are plain and empty until a card is
        // filled.
        const bool caption =
            QRegularExpression("^Label\\d+$").match(label->objectName()).hasMatch();
        QCOMPARE(label->font().families().value(0), "Times New Roman");
        QVERIFY(label->font().families().contains("Liberation Serif"));
        QCOMPARE(label->font().pixelSize(), 16);
        QCOMPARE(label->font().bold(), caption);
        QCOMPARE(label->height(), 19);
        QVERIFY2(caption || label->text().isEmpty(), qPrintable(label->objectName()));
    }
    auto *label7 = m_card->findChild<QLabel *>("Label7");
    auto *labelF = m_card->findChild<QLabel *>("LabelF");
    QCOMPARE(label7->text(), "Физа:");
    QCOMPARE(labelF->text(), QString());

    auto *flag = m_card->findChild<QLabel *>("ImageFlag");
    auto *player = m_card->findChild<QLabel *>("ImagePlayer");
    QCOMPARE(flag->toolTip(), "Нет фото");
    QCOMPARE(player->toolTip(), "нет фото");
    QVERIFY(!flag->hasScaledContents());
    QCOMPARE(flag->alignment(), Qt::AlignCenter);
    QVERIFY(player->hasScaledContents());

    // OK is the only button, so nothing answers Escape.
    const QList<QAbstractButton *> buttons = m_card->findChildren<QAbstractButton *>();
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons[0]->text(), "OK");
    QVERIFY(qobject_cast<QPushButton *>(buttons[0])->isDefault());

    // Whatever card was shown, the two hidden labels stay hidden and untouched.
    openSampleList();
    // Enter opens the card only if the last press was not on the header, which is row 0 and also
    // the state before any press.
    m_form->table().MouseRow = 1;
    int shown = 0;
    openCard([this] { QTest::keyClick(m_grid, Qt::Key_Return); }, &shown);
    QCOMPARE(shown, 1);
    // isHidden asks whether the label itself was hidden. Checking isVisible would prove nothing
    // here, because the closed card makes all its children invisible.
    QVERIFY(label7->isHidden());
    QVERIFY(labelF->isHidden());
    QCOMPARE(labelF->text(), QString());
}

// Positions are relative to the parent widget: the card for Panel1 and OKButton, the panel for
// everything else.
void PlayerCardTest::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    // A width of 0 stands for "as wide as the text".
    QTest::newRow("panel") << "Panel1" << QRect(8, 9, 313, 344);
    QTest::newRow("OK") << "OKButton" << QRect(125, 362, 80, 27);
    QTest::newRow("flag") << "ImageFlag" << QRect(16, 16, 62, 42);
    QTest::newRow("position picture") << "ImagePlayer" << QRect(232, 16, 62, 62);
    QTest::newRow("Физа:") << "Label7" << QRect(160, 16, 0, 19);
    QTest::newRow("Физа value") << "LabelF" << QRect(208, 16, 0, 19);
    // Captions share x = 16 and the height 19, so only the parts that vary are listed. Each entry
    // makes two test rows: the first gives Label1 at (16, 72) and LabelN at (70, 72).
    const struct
    {
        const char *caption;
        const char *value;
        int y;
        int valueX;
        int valueY;
    } rows[] = {{"Label1", "LabelN", 72, 70, 72},        {"Label2", "LabelName", 96, 56, 96},
                {"Label3", "LabelClub", 120, 60, 120},   {"Label4", "LabelAge", 144, 80, 144},
                {"Label5", "LabelTalent", 168, 76, 168}, {"Label6", "LabelPower", 192, 60, 192},
                {"Label8", "LabelHealth", 216, 88, 216}, {"Label9", "LabelSV", 240, 46, 240},
                {"Label10", "LabelPrice", 264, 60, 264}, {"Label11", "LabelZP", 288, 47, 287},
                {"Label12", "LabelTur", 312, 53, 312}};
    for (const auto &row : rows) {
        QTest::newRow(row.caption) << row.caption << QRect(16, row.y, 0, 19);
        QTest::newRow(row.value) << row.value << QRect(row.valueX, row.valueY, 0, 19);
    }
}

void PlayerCardTest::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    auto *widget = m_card->findChild<QWidget *>(name);
    QVERIFY(widget);
    const QWidget *expectedParent =
        name == "Panel1" || name == "OKButton" ? m_card : m_card->findChild<QWidget *>("Panel1");
    // Checked before the position, which means nothing without knowing the parent.
    QCOMPARE(widget->parentWidget(), expectedParent);
    QCOMPARE(widget->pos(), geometry.topLeft());
    QCOMPARE(widget->height(), geometry.height());
    // An automatic width depends on the text and the installed font, so only a fixed one is
    // compared.
    if (geometry.width() > 0)
        QCOMPARE(widget->width(), geometry.width());
}

void PlayerCardTest::doubleClickShowsCurrentRow()
{
    openSampleList();
    clickCell(5, 2);
    m_form->table().MouseRow = 2;
    int shown = 0;
    const CardView view = openCard(
        [this] {
            QTest::mouseDClick(m_grid->viewport(), Qt::LeftButton, {}, cellCentre(m_grid, 5, 2));
        },
        &shown);
    QCOMPARE(shown, 1);
    // Grid row 2 is the second player, at index 1, because row 0 is the header.
    QCOMPARE(view.values, SampleCards[1]);
    QCOMPARE(view.positionHint, "ЛФ");
    QCOMPARE(view.countryHint, "Голландия");
    QCOMPARE(view.flag, flagPicture(141));
    QCOMPARE(view.player, groupPicture(4));

    // Closing the card leaves the grid as it was.
    QVERIFY(!m_card->isVisible());
    QCOMPARE(m_grid->row(), 2);
    QCOMPARE(m_grid->col(), 5);
    QCOMPARE(m_grid->rowCountWithHeader(), 4);
}

void PlayerCardTest::emptyViewShowsEmptyCard()
{
    // An empty view still has one blank row under the header, so there is a cell to double-click.
    QCOMPARE(m_grid->rowCountWithHeader(), 2);
    clickCell(2, 1);
    m_form->table().MouseRow = 1;
    const CardView view = openCard([this] {
        QTest::mouseDClick(m_grid->viewport(), Qt::LeftButton, {}, cellCentre(m_grid, 2, 1));
    });
    // One empty string for each value label.
    QCOMPARE(view.values, QStringList(ValueLabels.size(), QString()));
    QCOMPARE(view.positionHint, QString());
    QCOMPARE(view.countryHint, QString());
    QCOMPARE(view.flag, flagPicture(0));
    QCOMPARE(view.player, groupPicture(0));
}

void PlayerCardTest::numberIsTheFileNumberAfterSort()
{
    openSampleList();
    // Row 1 now shows the player at index 2. The card must give that player's number in the file,
    // 3, and not the row's position, 1.
    m_form->table().ViewIdx = {2, 0, 1};
    m_form->FindDataOut();
    clickCell(0, 1);
    m_form->table().MouseRow = 1;
    const CardView view = openCard([this] { QTest::keyClick(m_grid, Qt::Key_Return); });
    QCOMPARE(view.values, SampleCards[2]);
    QCOMPARE(view.values.first(), "3");
    // A country the table does not know: the no-flag picture, with the name as its hint.
    QCOMPARE(view.countryHint, "Атлантида");
    QCOMPARE(view.flag, flagPicture(0));
    QCOMPARE(view.player, groupPicture(1));
}

// The mouseRow column plays the row of the last press: 0 is the header and suppresses the card,
// while a player row or -1, below the rows, lets it open.
void PlayerCardTest::lastPressDecides_data()
{
    QTest::addColumn<int>("mouseRow");
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<bool>("card");
    QTest::newRow("Enter after a press on a player row") << 2 << Gesture::Enter << true;
    QTest::newRow("Enter after a press on the header") << 0 << Gesture::Enter << false;
    QTest::newRow("Enter after a press below the rows") << -1 << Gesture::Enter << true;
    QTest::newRow("another key after a press on a player row") << 2 << Gesture::OtherKey << false;
    QTest::newRow("double click on a player cell") << 2 << Gesture::DoubleClickCell << true;
    QTest::newRow("double click on the header") << 0 << Gesture::DoubleClickHeader << false;
    QTest::newRow("double click below the rows") << -1 << Gesture::DoubleClickBelow << true;
}

void PlayerCardTest::lastPressDecides()
{
    QFETCH(int, mouseRow);
    QFETCH(Gesture, gesture);
    QFETCH(bool, card);
    openSampleList();
    clickCell(2, 3);
    // Set after the click, since a press on the grid records its own row. The value 2 differs from
    // the current row 3 on purpose: the card must show the current row, and MouseRow only decides
    // whether it opens.
    m_form->table().MouseRow = mouseRow;

    QWidget *viewport = m_grid->viewport();
    // Row 3 is the last one, so three row heights below its centre is empty space.
    const QPoint belowRows(cellCentre(m_grid, 2, 3) + QPoint(0, 3 * PlayerGrid::RowHeight));
    int shown = 0;
    const CardView view = openCard(
        [&] {
            switch (gesture) {
            case Gesture::Enter:
                QTest::keyClick(m_grid, Qt::Key_Return);
                break;
            case Gesture::OtherKey:
                QTest::keyClick(m_grid, Qt::Key_A);
                break;
            case Gesture::DoubleClickCell:
                QTest::mouseDClick(viewport, Qt::LeftButton, {}, cellCentre(m_grid, 2, 3));
                break;
            case Gesture::DoubleClickHeader:
                QTest::mouseDClick(m_grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                                   QPoint(60, PlayerGrid::RowHeight / 2));
                break;
            case Gesture::DoubleClickBelow:
                // Makes sure that the point really misses every cell; otherwise this case would
                // only repeat the double click on a cell.
                QVERIFY(!m_grid->indexAt(belowRows).isValid());
                QTest::mouseDClick(viewport, Qt::LeftButton, {}, belowRows);
                break;
            }
        },
        &shown);
    QCOMPARE(shown, card ? 1 : 0);
    if (card)
        QCOMPARE(view.values, SampleCards[2]);
    // No gesture moves the current row, not even one on the header or in the empty space.
    QCOMPARE(m_grid->row(), 3);
}

// The country must match exactly, including case: "Россия" has picture 160, while "россия" falls
// back to 0.
void PlayerCardTest::flag_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<int>("picture");
    QTest::newRow("Голландия") << "Голландия" << 141;
    QTest::newRow("Россия") << "Россия" << 160;
    QTest::newRow("not in the table") << "Атлантида" << 0;
    QTest::newRow("written otherwise") << "россия" << 0;
    QTest::newRow("empty") << "" << 0;
}

void PlayerCardTest::flag()
{
    QFETCH(QString, country);
    QFETCH(int, picture);
    // Fills the country directly and runs the dialog without the grid. The hint repeats the text
    // as given even when no flag is found for it.
    m_card->setCell(4, country);
    const CardView view = openCard([this] { m_card->exec(); });
    QCOMPARE(view.countryHint, country);
    QCOMPARE(view.flag, flagPicture(picture));
}

// The second letter chooses the picture, so ЛФ and ПФ share 4. A code with one letter or an
// unknown second letter leaves the previous picture in place, while an empty code resets it to 0.
// For ЦП and then В, the first showing sets 3 and the second keeps it.
void PlayerCardTest::positionPicture_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<int>("picture");
    // -1: no picture at all.
    QTest::newRow("ВР") << QStringList{"ВР"} << 1;
    QTest::newRow("ЦЗ") << QStringList{"ЦЗ"} << 2;
    QTest::newRow("ЦП") << QStringList{"ЦП"} << 3;
    QTest::newRow("ПФ") << QStringList{"ПФ"} << 4;
    QTest::newRow("empty code") << QStringList{""} << 0;
    QTest::newRow("one letter at the first showing") << QStringList{"В"} << -1;
    QTest::newRow("one letter after ЦП") << QStringList{"ЦП", "В"} << 3;
    QTest::newRow("unknown second letter after ЦП") << QStringList{"ЦП", "ЦХ"} << 3;
    QTest::newRow("Latin P after ЛФ") << QStringList{"ЛФ", "LP"} << 4;
    QTest::newRow("ЛЗ after ЛФ") << QStringList{"ЛФ", "ЛЗ"} << 2;
    QTest::newRow("empty code after ЦП") << QStringList{"ЦП", ""} << 0;
}

void PlayerCardTest::positionPicture()
{
    QFETCH(QStringList, codes);
    QFETCH(int, picture);
    CardView view;
    // Shows the codes one after another on the same card, because a picture can carry over from
    // the showing before. Only the last picture is compared, but the hint is checked every time.
    for (const QString &code : codes) {
        m_card->setCell(1, code);
        view = openCard([this] { m_card->exec(); });
        QCOMPARE(view.positionHint, code);
    }
    QCOMPARE(view.player, groupPicture(picture));
}

void PlayerCardTest::enterClosesEscapeDoesNot()
{
    openSampleList();
    clickCell(4, 1);
    m_form->table().MouseRow = 1;
    DialogKeys keys;
    // Uses ModalAnswer directly because openCard would press OK itself, and here the keys must do
    // the closing.
    ModalAnswer answer([&](QWidget *) { keys = pressEscapeThenEnter(m_card); });
    QTest::keyClick(m_grid, Qt::Key_Return);
    QCOMPARE(answer.shown, 1);
    QVERIFY(keys.modal);
    QCOMPARE(keys.focus, "OKButton");
    QVERIFY(keys.openAfterEscape);
    QVERIFY(!keys.openAfterEnter);
    // The card outlives its showing, so its result can still be read; Accepted shows that Enter
    // went through the OK button.
    QCOMPARE(m_card->result(), int(QDialog::Accepted));
    QCOMPARE(m_grid->row(), 1);
    QCOMPARE(m_grid->col(), 4);
}

QTEST_MAIN(PlayerCardTest)
#include "PlayerCardTest.moc"
