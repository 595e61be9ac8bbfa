// SPDX-License-Identifier: GPL-3.0-or-later
#include "Info/CountryTable.h"

#include <QImage>
#include <QTest>

// Checks the flag strips, images in which equal boxes stand side by side, one per flag number.
// Each test runs once per strip, with the strip's path and box size taken from addStrips. The
// colour tests cut one box out and look only at the flag's opaque inside, so that padding and
// outline don't count. Box 0 is the picture for no flag.
class FlagPicturesTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stripHoldsOnePicturePerIndex();
    void noFlagPictureIsHatched();
    void russiaIsWhiteBlueRed();

    // Qt Test finds a test's data by the _data suffix, so each test needs its own function even
    // though the rows are the same.
    void stripHoldsOnePicturePerIndex_data() { addStrips(); }
    void noFlagPictureIsHatched_data() { addStrips(); }
    void russiaIsWhiteBlueRed_data() { addStrips(); }

private:
    static void addStrips();
    static QImage picture(const QString &strip, QSize box, int index);
    static QRect opaqueInterior(const QImage &picture);
};

void FlagPicturesTest::initTestCase()
{
    // The strips may come from a static library, whose resources are not registered by themselves.
    Q_INIT_RESOURCE(flags);
}

void FlagPicturesTest::addStrips()
{
    QTest::addColumn<QString>("strip");
    QTest::addColumn<QSize>("box");

    QTest::newRow("grid flags") << QStringLiteral(":/flags/flags-26x18.png") << QSize(26, 18);
    QTest::newRow("card flags") << QStringLiteral(":/flags/flags-62x42.png") << QSize(62, 42);
}

QImage FlagPicturesTest::picture(const QString &strip, QSize box, int index)
{
    const QImage image(strip);
    // The box of a number starts at number times width: 160 in the 26-pixel strip starts at x =
    // 4160.
    return image.copy(QRect(QPoint(index * box.width(), 0), box))
        .convertToFormat(QImage::Format_ARGB32);
}

// The flag itself, without the transparent padding and the one-pixel outline around it.
QRect FlagPicturesTest::opaqueInterior(const QImage &picture)
{
    // Starts as a null rectangle, which a union ignores, and grows to the bounds of the fully
    // opaque pixels. With none found, the result has a negative size and fails the callers' size
    // checks.
    QRect opaque;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) == 255)
                opaque |= QRect(x, y, 1, 1);
    return opaque.adjusted(1, 1, -1, -1);
}

void FlagPicturesTest::stripHoldsOnePicturePerIndex()
{
    QFETCH(QString, strip);
    QFETCH(QSize, box);

    const QImage image(strip);
    QVERIFY2(!image.isNull(), qPrintable(strip));
    // One box more than there are countries, for number 0.
    QCOMPARE(image.width(), (CountryCount + 1) * box.width());
    QCOMPARE(image.height(), box.height());
}

void FlagPicturesTest::noFlagPictureIsHatched()
{
    QFETCH(QString, strip);
    QFETCH(QSize, box);

    const QImage noFlag = picture(strip, box, 0);
    const QRect interior = opaqueInterior(noFlag);
    // Guards the counts below against a nearly empty picture: in a 26x18 box the inside must be
    // wider than 13 and higher than 9.
    QVERIFY(interior.width() > box.width() / 2 && interior.height() > box.height() / 2);
    int black = 0;
    int white = 0;
    for (int y = interior.top(); y <= interior.bottom(); ++y) {
        for (int x = interior.left(); x <= interior.right(); ++x) {
            const int gray = qGray(noFlag.pixel(x, y));
            // Grays from 48 to 208 count as neither, so blended edges can't pass for black or
            // white.
            black += gray < 48;
            white += gray > 208;
        }
    }
    QVERIFY2(black > 0, "no black hatching");
    QVERIFY2(white > 0, "no white ground");
}

void FlagPicturesTest::russiaIsWhiteBlueRed()
{
    QFETCH(QString, strip);
    QFETCH(QSize, box);

    // The same number that CountryTableTest expects for Россия.
    const int russiaIndex = 160;
    const QImage russia = picture(strip, box, russiaIndex);
    const QRect flag = opaqueInterior(russia);
    // With at least 6 rows the three samples fall in different stripes: for a height of 6 they are
    // rows 1, 3 and 5.
    QVERIFY(flag.height() >= 6);
    const int x = flag.center().x();
    const QColor top = russia.pixelColor(x, flag.top() + flag.height() / 6);
    const QColor middle = russia.pixelColor(x, flag.top() + flag.height() / 2);
    const QColor bottom = russia.pixelColor(x, flag.top() + flag.height() * 5 / 6);

    QVERIFY2(top.red() > 220 && top.green() > 220 && top.blue() > 220, qPrintable(top.name()));
    // Blue only has to lead the other channels, by 60 over red and 30 over green, so the exact
    // shade is free.
    QVERIFY2(middle.blue() > 120 && middle.blue() > middle.red() + 60 &&
                 middle.blue() > middle.green() + 30,
             qPrintable(middle.name()));
    QVERIFY2(bottom.red() > 150 && bottom.green() < 90 && bottom.blue() < 90,
             qPrintable(bottom.name()));
}

QTEST_MAIN(FlagPicturesTest)
#include "FlagPicturesTest.moc"
