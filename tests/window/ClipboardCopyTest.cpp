// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/Main.h"
#include "Main/PlayerGrid.h"
#include "WindowTestFixture.h"
#include "WindowTestSupport.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QString SecondPlayerRow =
    "2\tЛФ\tПауло Силва\t\tГолландия\tАякс\t27\t75\t81\t90\tр22ф31\t4100\t48\t12\t";

// Content of several kinds, as another program may leave it; a copy must remove all of it.
void putEarlierContent()
{
    auto *earlier = new QMimeData;
    earlier->setText("чужой текст");
    earlier->setHtml("<b>чужой</b>");
    earlier->setData("application/x-other", "данные");
    QGuiApplication::clipboard()->setMimeData(earlier);
}

} // namespace

class ClipboardCopyTest final : public WindowTestFixture
{
    Q_OBJECT

private slots:
    void init();

    void copies_data();
    void copies();
    void keysWorkOnlyInTheGrid_data();
    void keysWorkOnlyInTheGrid();
    void rightClickLeavesCurrentCell_data();
    void rightClickLeavesCurrentCell();

private:
    void clickCell(int column, int row);

    QTemporaryDir m_dir;
    PlayerGrid *m_grid = nullptr;
};

void ClipboardCopyTest::init()
{
    showForm();
    m_grid = m_form->grid();
    putEarlierContent();
}

void ClipboardCopyTest::clickCell(int column, int row)
{
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, cellCentre(m_grid, column, row));
    QCOMPARE(m_grid->col(), column);
    QCOMPARE(m_grid->row(), row);
    QCOMPARE(QApplication::focusWidget(), m_grid);
}

void ClipboardCopyTest::copies_data()
{
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<bool>("players");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");

    const QKeySequence dos("Ctrl+Alt+D");
    const QKeySequence windows("Ctrl+Alt+W");
    const QKeySequence row("Ctrl+W");
    QTest::newRow("DOS cell: a name") << dos << true << 2 << 2 << "Пауло Силва";
    QTest::newRow("Windows cell: a name") << windows << true << 2 << 2 << "Пауло Силва";
    QTest::newRow("Windows cell: the number") << windows << true << 0 << 3 << "3";
    QTest::newRow("DOS cell: the flag column") << dos << true << 3 << 1 << "";
    QTest::newRow("Windows cell: the flag column") << windows << true << 3 << 1 << "";
    QTest::newRow("DOS cell: the empty view") << dos << false << 4 << 1 << "";
    QTest::newRow("row of a player") << row << true << 7 << 2 << SecondPlayerRow;
    QTest::newRow("row of the empty view") << row << false << 0 << 1 << QString(14, u'\t');
}

void ClipboardCopyTest::copies()
{
    QFETCH(QKeySequence, key);
    QFETCH(bool, players);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(QString, text);
    if (players)
        m_form->openMarketList(writeMarketList(m_dir, samplePlayers()));
    clickCell(column, row);

    QTest::keySequence(m_grid, key);

    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    QVERIFY(copied);
    QCOMPARE(copied->formats(), QStringList{"text/plain"});
    QCOMPARE(copied->text(), text);
    QCOMPARE(m_grid->col(), column);
    QCOMPARE(m_grid->row(), row);
}

void ClipboardCopyTest::keysWorkOnlyInTheGrid_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("copied");
    QTest::newRow("Ctrl+Alt+D") << "UnicodeDOS2" << QKeySequence("Ctrl+Alt+D") << "Иван Петров";
    QTest::newRow("Ctrl+Alt+W") << "N1251Windows2" << QKeySequence("Ctrl+Alt+W") << "Иван Петров";
    QTest::newRow("Ctrl+W")
        << "Windows1" << QKeySequence("Ctrl+W")
        << "1\tЦП\tИван Петров\t\tРоссия\tЗенит\t24\t61\t72\t95\tу25\t2500\t35\t5\t";
}

void ClipboardCopyTest::keysWorkOnlyInTheGrid()
{
    QFETCH(QString, action);
    QFETCH(QKeySequence, key);
    QFETCH(QString, copied);
    m_form->openMarketList(writeMarketList(m_dir, samplePlayers()));
    QSignalSpy triggered(m_form->findChild<QAction *>(action), &QAction::triggered);

    auto *positions = m_form->findChild<QComboBox *>("ComboBoxPos");
    positions->setFocus();
    QCOMPARE(QApplication::focusWidget(), positions);
    QTest::keySequence(positions, key);
    QCOMPARE(triggered.count(), 0);
    QCOMPARE(QGuiApplication::clipboard()->text(), "чужой текст");
    QVERIFY(QGuiApplication::clipboard()->mimeData()->hasHtml());

    // The same key with the grid in focus copies.
    clickCell(2, 1);
    QTest::keySequence(m_grid, key);
    QCOMPARE(triggered.count(), 1);
    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
}

void ClipboardCopyTest::rightClickLeavesCurrentCell_data()
{
    QTest::addColumn<bool>("header");
    QTest::newRow("on another player cell") << false;
    QTest::newRow("on a header cell") << true;
}

void ClipboardCopyTest::rightClickLeavesCurrentCell()
{
    QFETCH(bool, header);
    m_form->openMarketList(writeMarketList(m_dir, samplePlayers()));
    clickCell(2, 1);

    QWindow *window = m_form->windowHandle();
    QWidget *headerRow = m_grid->horizontalHeader()->viewport();
    const QPoint elsewhere =
        header ? headerRow->mapTo(m_form.get(), QPoint(200, PlayerGrid::RowHeight / 2))
               : m_grid->viewport()->mapTo(m_form.get(), cellCentre(m_grid, 4, 3));
    QTest::mousePress(window, Qt::RightButton, {}, elsewhere);
    QTest::mouseRelease(window, Qt::RightButton, {}, elsewhere);
    auto *menu = m_form->findChild<QMenu *>("PopupMenu1");
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(m_grid->col(), 2);
    QCOMPARE(m_grid->row(), 1);

    QAction *copyCell = m_form->findChild<QAction *>("N1251Windows2");
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(copyCell).center());
    QTRY_VERIFY(!menu->isVisible());
    QCOMPARE(QGuiApplication::clipboard()->text(), "Иван Петров");
    QCOMPARE(m_grid->col(), 2);
    QCOMPARE(m_grid->row(), 1);
}

QTEST_MAIN(ClipboardCopyTest)
#include "ClipboardCopyTest.moc"
