// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ColourContrast.h"

#include <QTest>

#include <algorithm>

class ColourContrastTest : public QObject
{
    Q_OBJECT

private slots:
    void contrastRatio_data();
    void contrastRatio();
    void readableColour_data();
    void readableColour();
};

void ColourContrastTest::contrastRatio_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    // Figures as WCAG's own examples and checkers give them.
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    QTest::newRow("the same colour") << QColor(0x42, 0x42, 0x42) << QColor(0x42, 0x42, 0x42) << 1.0;
    QTest::newRow("the lightest grey for text on white")
        << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
    QTest::newRow("red on white") << QColor(Qt::red) << QColor(Qt::white) << 4.0;
    QTest::newRow("blue on yellow") << QColor(Qt::blue) << QColor(Qt::yellow) << 8.0;
    QTest::newRow("black on the grid's grey row")
        << QColor(Qt::black) << QColor(225, 225, 225) << 16.06;
    QTest::newRow("black on a dark theme's buttons")
        << QColor(Qt::black) << QColor(0x42, 0x42, 0x42) << 2.09;
}

void ColourContrastTest::contrastRatio()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    QVERIFY2(qAbs(::contrastRatio(a, b) - ratio) < 0.01,
             qPrintable(QString::number(::contrastRatio(a, b))));
}

void ColourContrastTest::readableColour_data()
{
    QTest::addColumn<QColor>("preferred");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QList<QColor>>("beside");
    QTest::addColumn<double>("least");
    // The colour expected, or an invalid one where any that reaches far enough will do.
    QTest::addColumn<QColor>("expected");
    // How far it stands out, at the least, from every colour beside.
    QTest::addColumn<double>("besideReach");
    const QColor dark(0x42, 0x42, 0x42);
    const QList<QColor> rows = {QColor(255, 255, 255), QColor(225, 225, 225)};
    QTest::newRow("preferred text that reads")
        << QColor(Qt::white) << dark << QList<QColor>() << 4.5 << QColor(Qt::white) << 0.0;
    QTest::newRow("dark text on dark buttons: white")
        << QColor(Qt::black) << dark << QList<QColor>() << 4.5 << QColor(Qt::white) << 0.0;
    QTest::newRow("light text on light buttons: black")
        << QColor(Qt::white) << QColor(0xef, 0xef, 0xef) << QList<QColor>() << 4.5
        << QColor(Qt::black) << 0.0;
    QTest::newRow("text a little short of the level: black")
        << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << QList<QColor>() << 4.5
        << QColor(Qt::black) << 0.0;
    QTest::newRow("mid-grey buttons: whichever contrasts more")
        << QColor(0x80, 0x80, 0x80) << QColor(0x60, 0x60, 0x60) << QList<QColor>() << 4.5
        << QColor(Qt::white) << 0.0;
    QTest::newRow("window text on light buttons beside the rows")
        << QColor(Qt::black) << QColor(0xef, 0xef, 0xef) << rows << 3.0 << QColor(Qt::black) << 3.0;
    QTest::newRow("white on black buttons beside the rows: a grey for all three")
        << QColor(Qt::white) << QColor(Qt::black) << rows << 3.0 << QColor() << 3.0;
    QTest::newRow("mid-grey buttons beside the rows: black for all three")
        << QColor(Qt::white) << QColor(0x70, 0x70, 0x70) << rows << 3.0 << QColor(Qt::black) << 3.0;
    // No colour reaches 3 : 1 against these buttons and the grey row both; about 2.5 : 1 is the
    // most a grey that reaches it on the buttons can stand out from the row.
    QTest::newRow("white on dark buttons beside the rows: the best there is")
        << QColor(Qt::white) << dark << rows << 3.0 << QColor() << 2.5;
}

void ColourContrastTest::readableColour()
{
    QFETCH(QColor, preferred);
    QFETCH(QColor, background);
    QFETCH(QList<QColor>, beside);
    QFETCH(double, least);
    QFETCH(QColor, expected);
    QFETCH(double, besideReach);
    const QColor colour = ::readableColour(preferred, background, beside, least);
    if (expected.isValid())
        QCOMPARE(colour, expected);
    QVERIFY2(::contrastRatio(colour, background) >= least, qPrintable(colour.name()));
    for (const QColor &other : beside)
        QVERIFY2(::contrastRatio(colour, other) >= besideReach,
                 qPrintable(colour.name() + " beside " + other.name()));
}

QTEST_GUILESS_MAIN(ColourContrastTest)
#include "ColourContrastTest.moc"
