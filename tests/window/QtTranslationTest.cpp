// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/ApplicationSetup.h"

#include <QApplication>
#include <QTest>
#include <QTranslator>

// Qt's own Russian texts come with the program, so its dialogs speak Russian on every system,
// and where Qt's translation lacks a text or gets it wrong, ours has it right.
class QtTranslationTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void translatesQtsOwnTexts_data();
    void translatesQtsOwnTexts();
};

void QtTranslationTest::initTestCase()
{
    setUpApplication(*qApp);
}

void QtTranslationTest::translatesQtsOwnTexts_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("russian");
    QTest::newRow("message box") << "QPlatformTheme"
                                 << "Cancel" << QString() << -1 << "Отмена";
    QTest::newRow("open dialog") << "QFileDialog"
                                 << "&Open" << QString() << -1 << "&Открыть";
    // Qt's translation has none of these: the file list would show them in English.
    QTest::newRow("folder") << "QAbstractFileIconProvider"
                            << "Folder"
                            << "All other platforms" << -1 << "Папка";
    QTest::newRow("folder on Windows") << "QAbstractFileIconProvider"
                                       << "File Folder"
                                       << "Match Windows Explorer" << -1 << "Папка с файлами";
    QTest::newRow("drive") << "QAbstractFileIconProvider"
                           << "Drive" << QString() << -1 << "Диск";
    // Sizes whose word agrees with the number.
    const QString bytes = "%Ln byte(s)";
    QTest::newRow("1 byte") << "OpenDialog" << bytes << QString() << 1 << "1 байт";
    QTest::newRow("3 bytes") << "OpenDialog" << bytes << QString() << 3 << "3 байта";
    QTest::newRow("12 bytes") << "OpenDialog" << bytes << QString() << 12 << "12 байт";
    QTest::newRow("21 bytes") << "OpenDialog" << bytes << QString() << 21 << "21 байт";
    QTest::newRow("159 bytes") << "OpenDialog" << bytes << QString() << 159 << "159 байт";
    QTest::newRow("kilobytes") << "OpenDialog"
                               << "%1 KB" << QString() << -1 << "%1 КБ";
}

void QtTranslationTest::translatesQtsOwnTexts()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, comment);
    QFETCH(int, number);
    QFETCH(QString, russian);
    const QByteArray disambiguation = comment.toUtf8();
    QCOMPARE(QCoreApplication::translate(context.toUtf8(), source.toUtf8(),
                                         comment.isEmpty() ? nullptr : disambiguation.constData(),
                                         number),
             russian);
}

QTEST_MAIN(QtTranslationTest)
#include "QtTranslationTest.moc"
