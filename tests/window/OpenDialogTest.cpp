// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/OpenDialog.h"

#include "Main/ApplicationSetup.h"
#include "Main/Main.h"
#include "WindowTestSupport.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUrl>

// Qt's own open dialog, as it shows on a desktop that offers none of its own.
class OpenDialogTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test, unlike an init() that would run for each row.
    void initTestCase();
    void listReadsAsOnARussianDesktop();
    void opensWhereTheLastListWas_data();
    void opensWhereTheLastListWas();

private:
    // Where the settings of the user's programs go, none of them the program's.
    QTemporaryDir m_config;
};

void OpenDialogTest::initTestCase()
{
    QVERIFY(m_config.isValid());
    // Set before the application is set up, so that settings opened from then on go to the
    // temporary folder and not to the user's own. The last test looks into this folder to see that
    // it is still empty.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    setUpApplication(*qApp);
}

void OpenDialogTest::listReadsAsOnARussianDesktop()
{
    // The expected sizes and names are Russian, so in another language the test is skipped and
    // doesn't fail.
    if (!qEnvironmentVariable("LANG").startsWith("ru_RU"))
        QSKIP("needs LANG=ru_RU.UTF-8, as the test run sets it");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("Сезон 27"));
    // The sizes cover each unit: 10,465,000 / 1,048,576 gives 9.98 megabytes, and 2048 is 2
    // kilobytes. 159 and 3 bytes need two different Russian plural forms.
    for (const auto &[name, size] :
         {std::pair("Рынок игроков.mkl", 10'465'000), std::pair("Малый.mkl", 159),
          std::pair("Два.mkl", 2048), std::pair("Три.mkl", 3)}) {
        QFile list(dir.filePath(name));
        // Resizing sets the length without writing any content, and the dialog shows no more than
        // the length.
        QVERIFY(list.open(QIODevice::WriteOnly) && list.resize(size));
    }

    QFileDialog dialog(nullptr, QString(), dir.path(), QStringLiteral("Меркат (*.mkl)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    setUpOpenDialog(dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // This is the name Qt gives the detailed list inside its own dialog; a dialog of the desktop
    // would have no such child.
    auto *view = dialog.findChild<QTreeView *>("treeView");
    QVERIFY(view);
    // Qt reads the folder in the background, so the rows arrive after the dialog is shown. Four
    // files and one folder make five.
    QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 5);

    // Qt's texts in Russian, sizes as a Russian desktop writes them, a folder called one.
    QCOMPARE(dialog.findChild<QLabel *>("fileNameLabel")->text(), "&Имя файла:");
    // Keyed by file name, so the checks don't depend on how the dialog sorts its rows.
    QMap<QString, QStringList> rows;
    for (int row = 0; row < 5; ++row) {
        QStringList texts;
        for (int column = 0; column < 4; ++column)
            texts << view->model()->index(row, column, view->rootIndex()).data().toString();
        rows.insert(texts[0], texts);
    }
    QCOMPARE(rows["Сезон 27"][2], "Папка");
    QCOMPARE(rows["Рынок игроков.mkl"][1], "9,98 МБ");
    QCOMPARE(rows["Малый.mkl"][1], "159 байт");
    QCOMPARE(rows["Два.mkl"][1], "2 КБ");
    QCOMPARE(rows["Три.mkl"][1], "3 байта");
    QStringList headers;
    for (int column = 0; column < 4; ++column)
        headers << view->model()->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headers, QStringList({"Имя", "Размер", "Тип", "Дата изменения"}));

    // Every text, the headers' too, fits its column, and every column fits the list.
    const QFontMetrics metrics = view->fontMetrics();
    for (int column = 0; column < 4; ++column) {
        // The text must be narrower than its section and not just equal to it. Texts are measured
        // in the font of the view, the one its rows are drawn with.
        const int room = view->header()->sectionSize(column);
        QStringList texts = {view->model()->headerData(column, Qt::Horizontal).toString()};
        for (const QStringList &row : rows)
            texts << row[column];
        for (const QString &text : texts)
            QVERIFY2(metrics.horizontalAdvance(text) < room,
                     qPrintable(QStringLiteral("\"%1\" in %2 px").arg(text).arg(room)));
    }
    // If the columns were wider than the viewport together, the user would have to scroll sideways
    // to read the date.
    QVERIFY2(view->header()->length() <= view->viewport()->width(),
             qPrintable(QStringLiteral("%1 px of columns in %2 px")
                            .arg(view->header()->length())
                            .arg(view->viewport()->width())));
}

void OpenDialogTest::opensWhereTheLastListWas_data()
{
    QTest::addColumn<QString>("how");
    // An empty string means that no list is opened first, so the dialog has to start in the
    // current folder.
    QTest::newRow("before any list") << "";
    QTest::newRow("chosen in the dialog") << "chosen";
    QTest::newRow("typed into the dialog") << "typed";
    QTest::newRow("dropped on the window") << "dropped";
    QTest::newRow("named on the command line") << "command line";
}

void OpenDialogTest::opensWhereTheLastListWas()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    // The folder is made before the list, which is written into it under a relative path.
    QVERIFY(QDir(dir.path()).mkdir("Сезон 27"));
    const QString folder = QDir(dir.path()).filePath("Сезон 27");
    const QString list = writeMarketList(dir, samplePlayers(), "Сезон 27/Рынок игроков.mkl");

#ifdef Q_OS_WIN
    // Windows keeps Qt's dialog state in the registry, where another Qt program left some.
    const QVariantMap others = {{"lastVisited", "file:///C:/"}, {"viewMode", "List"}};
    {
        // The inner block destroys this object before the window is made, which writes its values
        // out. They are compared again at the end.
        QSettings qt(QSettings::UserScope, "QtProject");
        qt.remove("FileDialog");
        for (auto value = others.cbegin(); value != others.cend(); ++value)
            qt.setValue("FileDialog/" + value.key(), value.value());
    }
#endif
    TFormMercat form;
    // Given before the window is shown, since the list is to open once the first paint has
    // happened.
    if (how == "command line")
        form.openAfterFirstPaint(list);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (how == "chosen" || how == "typed") {
        // Has to exist before F3 is pressed: the key press doesn't return while the modal dialog
        // is open, so the answer must come from inside.
        ModalAnswer answer([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            if (!dialog)
                return;
            // The user goes to the list's folder, where a click puts its name into the field,
            // or types a name with its path.
            auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
            if (how == "chosen")
                dialog->setDirectory(folder);
            // After setDirectory() the bare name is enough. In the typed case the dialog stays in
            // its old folder and the full path alone leads to the list.
            name->setText(how == "chosen" ? QFileInfo(list).fileName() : list);
            QTest::keyClick(name, Qt::Key_Return);
        });
        QTest::keyClick(&form, Qt::Key_F3);
    } else if (how == "dropped") {
        // The events keep only a pointer to this data, so it has to outlive both of them. The
        // enter event goes first, as in a real drag.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(list)});
        const QPoint at = form.rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &drop);
    }
    // Waits until the list is loaded, because the command line case opens it later, from the event
    // loop. With no list there is no name to wait for.
    if (!how.isEmpty())
        QTRY_COMPARE(form.panelText(StatusPanel::FileName), "Рынок игроков.mkl");

    QString opened;
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    {
        ModalAnswer answer([&](QWidget *modal) {
            // Notes the folder in which the second dialog starts and then cancels, so that no
            // other list is opened.
            if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                opened = dialog->directory().absolutePath();
                dialog->reject();
            }
        });
        QTest::keyClick(&form, Qt::Key_F3);
        // Waits while the answer still exists; without this check a dialog that didn't appear
        // would leave the folder empty and the reason unclear.
        QTRY_VERIFY(answer.shown > 0);
    }
    QCOMPARE(opened, how.isEmpty() ? QDir::currentPath() : folder);
    // The dialogs are gone, and Qt kept none of their state.
    QVERIFY(form.findChildren<QFileDialog *>().isEmpty());
    // Qt's file dialog normally saves its last folder and view in a settings file on closing, and
    // that file would show up here.
    QCOMPARE(QDir(m_config.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
#ifdef Q_OS_WIN
    QSettings qt(QSettings::UserScope, "QtProject");
    qt.beginGroup("FileDialog");
    QVariantMap kept;
    for (const QString &key : qt.allKeys())
        kept.insert(key, qt.value(key));
    // On Windows the values written at the start must be the same and the only ones: neither
    // changed, removed nor added to by the two dialogs.
    QCOMPARE(kept, others);
#endif
}

QTEST_MAIN(OpenDialogTest)
#include "OpenDialogTest.moc"
