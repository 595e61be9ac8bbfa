// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>
#include <QTranslator>

// Qt's own Russian texts come with the program, so its dialogs speak Russian on every system.
class QtTranslationTest : public QObject
{
    Q_OBJECT

private slots:
    void translatesQtsOwnButtons_data();
    void translatesQtsOwnButtons();
};

void QtTranslationTest::translatesQtsOwnButtons_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("russian");
    QTest::newRow("message box") << "QPlatformTheme"
                                 << "Cancel"
                                 << "Отмена";
    QTest::newRow("open dialog") << "QFileDialog"
                                 << "&Open"
                                 << "&Открыть";
}

void QtTranslationTest::translatesQtsOwnButtons()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, russian);
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/translations/qtbase_ru.qm")));
    QCOMPARE(translator.translate(context.toUtf8(), source.toUtf8()), russian);
}

QTEST_GUILESS_MAIN(QtTranslationTest)
#include "QtTranslationTest.moc"
