// SPDX-License-Identifier: GPL-3.0-or-later
#include "OpenDialog.h"

#include "ApplicationSetup.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

// Qt's own open dialog, as it shows on a desktop that offers none of its own.
class OpenDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listReadsAsOnARussianDesktop();
};

void OpenDialogTest::initTestCase()
{
    if (!qEnvironmentVariable("LANG").startsWith("ru_RU"))
        QSKIP("needs LANG=ru_RU.UTF-8, as the test run sets it");
    setUpApplication(*qApp);
}

void OpenDialogTest::listReadsAsOnARussianDesktop()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("Сезон 27"));
    QFile list(dir.filePath("Рынок игроков.mkl"));
    QVERIFY(list.open(QIODevice::WriteOnly) && list.resize(10'465'000));
    list.close();

    QFileDialog dialog(nullptr, QString(), dir.path(), QStringLiteral("Меркат (*.mkl)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    setUpOpenDialog(dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *view = dialog.findChild<QTreeView *>("treeView");
    QVERIFY(view);
    QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 2);

    // Qt's texts in Russian, sizes as a Russian desktop writes them, a folder called one.
    QCOMPARE(dialog.findChild<QLabel *>("fileNameLabel")->text(), "&Имя файла:");
    QMap<QString, QStringList> rows;
    for (int row = 0; row < 2; ++row) {
        QStringList texts;
        for (int column = 0; column < 4; ++column)
            texts << view->model()->index(row, column, view->rootIndex()).data().toString();
        rows.insert(texts[0], texts);
    }
    QCOMPARE(rows["Сезон 27"][2], "Папка");
    QCOMPARE(rows["Рынок игроков.mkl"][1], "9,98 МБ");
    QStringList headers;
    for (int column = 0; column < 4; ++column)
        headers << view->model()->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headers, QStringList({"Имя", "Размер", "Тип", "Дата изменения"}));

    // Every text, the headers' too, fits its column, and every column fits the list.
    const QFontMetrics metrics = view->fontMetrics();
    for (int column = 0; column < 4; ++column) {
        const int room = view->header()->sectionSize(column);
        QStringList texts = {view->model()->headerData(column, Qt::Horizontal).toString()};
        for (const QStringList &row : rows)
            texts << row[column];
        for (const QString &text : texts)
            QVERIFY2(metrics.horizontalAdvance(text) < room,
                     qPrintable(QStringLiteral("\"%1\" in %2 px").arg(text).arg(room)));
    }
    QVERIFY2(view->header()->length() <= view->viewport()->width(),
             qPrintable(QStringLiteral("%1 px of columns in %2 px")
                            .arg(view->header()->length())
                            .arg(view->viewport()->width())));
}

QTEST_MAIN(OpenDialogTest)
#include "OpenDialogTest.moc"
