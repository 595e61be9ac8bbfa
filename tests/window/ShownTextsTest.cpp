// SPDX-License-Identifier: GPL-3.0-or-later
#include "Info/Info.h"
#include "Main/Main.h"
#include "WindowTestFixture.h"
#include "WindowTestSupport.h"

#include <QAction>
#include <QLabel>
#include <QTest>

#include <memory>

// Texts that come from a market list or its file name reach the user as they stand: none of
// them is read as markup, wherever the window shows it.
class ShownTextsTest : public WindowTestFixture
{
    Q_OBJECT

private slots:
    void statusPanels_data();
    void statusPanels();
    void cardHints_data();
    void cardHints();
    void errorMessages_data();
    void errorMessages();

private:
    // One folder serves all rows, so a file written for one row is still there for the next. The
    // missing file row of errorMessages relies on a name that no other row writes.
    QTemporaryDir m_dir;
};

void ShownTextsTest::statusPanels_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("secondLine");
    QTest::newRow("plain") << "market.mkl"
                           << "Сезон 27, тур 14";
    // File names keep to what Windows allows: entities, not tags.
    QTest::newRow("tags and an entity") << "&lt;b&gt;market.mkl"
                                        << "<b>Сезон</b> 29 &amp; тур 6";
    QTest::newRow("line break tag") << "a&amp;b.mkl"
                                    << "Сезон 29<br>тур 6";
    // Rich text folds a run of spaces into one, so the doubled spaces fail the comparison if they
    // are shown as markup, even where the tags survive.
    QTest::newRow("two spaces") << "&nbsp;два  пробела.mkl"
                                << "<i>Сезон</i>  29";
}

void ShownTextsTest::statusPanels()
{
    QFETCH(QString, fileName);
    QFETCH(QString, secondLine);
    open(writeMarketList(m_dir, samplePlayers(), fileName, secondLine));
    // Confirms that the list was loaded before the texts taken from it are compared.
    QCOMPARE(m_form->panelText(3), "Игроков: 3");
    const auto shown = [this](const char *name) {
        const auto *panel = childOf<QLabel>(m_form.get(), name);
        // The format goes along with the text because the same string reads differently as plain
        // and as rich text.
        return shownText(panel->text(), panel->textFormat());
    };
    QCOMPARE(shown("StatusPanel1"), fileName);
    QCOMPARE(shown("StatusPanel2"), secondLine);
}

void ShownTextsTest::cardHints_data()
{
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("country");
    QTest::newRow("plain") << "ЦП"
                           << "Россия";
    QTest::newRow("tags") << "<b>ЦП</b>"
                          << "<i>Россия</i>";
    QTest::newRow("entity and ampersand") << "Ц&amp;П"
                                          << "Тринидад & Тобаго";
    QTest::newRow("two spaces and a bracket") << "<ЦП>"
                                              << "<qt>Кот  д'Ивуар";
}

void ShownTextsTest::cardHints()
{
    QFETCH(QString, position);
    QFETCH(QString, country);
    auto *card = m_form->findChild<TFormInfo *>();
    // The cells are set on the card directly, with no list loaded: cell 1 gives the hint of the
    // player's picture, cell 4 that of the flag.
    card->setCell(1, position);
    card->setCell(4, country);
    // A tooltip has no format property; Qt judges from the string itself whether it is rich text.
    // So only the string is passed on.
    QCOMPARE(shownText(childOf<QLabel>(card, "ImagePlayer")->toolTip()), position);
    QCOMPARE(shownText(childOf<QLabel>(card, "ImageFlag")->toolTip()), country);
}

void ShownTextsTest::errorMessages_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("quoted");
    // With no level no file is written, and the open fails on the missing file.
    QTest::newRow("bad level in tags") << "market.mkl"
                                       << "<b>1x"
                                       << "\"<b>1x\"";
    QTest::newRow("bad level with an entity") << "market.mkl"
                                              << "1&lt;2"
                                              << "\"1&lt;2\"";
    QTest::newRow("missing file named with a tag") << "<i>absent.mkl"
                                                   << ""
                                                   << "<i>absent.mkl";
}

void ShownTextsTest::errorMessages()
{
    QFETCH(QString, fileName);
    QFETCH(QString, level);
    QFETCH(QString, quoted);
    // This path stays in use when the level is empty, and nothing has been written there.
    QString path = m_dir.filePath(fileName);
    if (!level.isEmpty()) {
        QStringList fields = samplePlayers().first().split(u'/');
        // Replaces the thirteenth field of a valid record, leaving the level as the one thing
        // changed. The level must hold no slash, which would split it into two fields; a closing
        // tag would do that.
        fields[12] = level;
        path = writeMarketList(m_dir, {fields.join(u'/')}, fileName);
    }
    // Has to exist before the list is opened, since the message appears during that call.
    MessageBoxCatcher catcher;
    open(path);
    // Exactly one message is expected, and the check also guards the access to the first element
    // below.
    QCOMPARE(catcher.shown.size(), 1);
    const QString shown = shownText(catcher.shown[0].text, catcher.shown[0].format);
    // The message has other words around the quoted part, so it is searched and not compared
    // whole. For a bad level the quotation marks must be there too.
    QVERIFY2(shown.contains(quoted), qPrintable(shown));
    QVERIFY2(shown.contains(fileName), qPrintable(shown));
}

QTEST_MAIN(ShownTextsTest)
#include "ShownTextsTest.moc"
