// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ShapedTextCache.h"

#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

// Holds ShapedTextCache::drawCentered to QPainter::drawText, pixel for pixel. Both tests paint
// through cell(), which draws the same text in the same rectangle with the cache when one is
// passed and with QPainter alone when not; the second image is the expected one. Look carries the
// conditions a layout depends on: scale, font, direction and resolution. One test varies the text
// and draws it twice from one cache, the other keeps the text and a single cache while the look
// changes, so a layout kept too long shows up as a differing image.
QFont gridFont(int pixels = 11)
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    // A size in pixels ignores the resolution of the image, so Look::dpi changes nothing until a
    // test gives the font a size in points.
    font.setPixelSize(pixels);
    return font;
}

// What a cell is painted on and with.
struct Look
{
    qreal scale = 1;
    QFont font = gridFont();
    Qt::LayoutDirection direction = Qt::LeftToRight;
    int dpi = 96;
};

// A cell of the given width as the grid paints it, its text drawn by the cache, or by
// QPainter::drawText without one.
QImage cell(int width, const QString &text, const Look &look = {}, ShapedTextCache *cache = nullptr)
{
    // The size is in device pixels: a width of 35 at scale 1.5 gives 75 x 24 times 1.5, or 113 x
    // 36. With the ratio set below, the painter still works in unscaled coordinates. The 40 extra
    // pixels leave a margin of 20 to the left of the rectangle and 23 to its right, where text
    // wider than the cell stays visible to the comparison.
    QImage image(QSize(width + 40, 24) * look.scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(look.scale);
    // Images store dots per metre: 96 dpi becomes 3780. This has to be set before the painter
    // takes the font, which it resolves for the device.
    image.setDotsPerMeterX(qRound(look.dpi / 0.0254));
    image.setDotsPerMeterY(qRound(look.dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(look.font);
    painter.setPen(Qt::black);
    painter.setLayoutDirection(look.direction);
    const QRect rect(20, 4, width - 3, 16);
    if (cache)
        cache->drawCentered(painter, rect, text);
    else
        painter.drawText(rect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic, text);
    return image;
}

} // namespace

class ShapedTextCacheTest : public QObject
{
    Q_OBJECT

private slots:
    void samePixelsAsDrawText_data();
    void samePixelsAsDrawText();
    void changedLookLaysOutAgain();
};

void ShapedTextCacheTest::samePixelsAsDrawText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("number") << QStringLiteral("123456") << 35 << Qt::LeftToRight;
    QTest::newRow("position") << QStringLiteral("ЦЗ") << 35 << Qt::LeftToRight;
    QTest::newRow("name") << QStringLiteral("Иванов Пётр") << 150 << Qt::LeftToRight;
    QTest::newRow("name wider than its cell")
        << QStringLiteral("Константинопольский-Оглы") << 150 << Qt::LeftToRight;
    QTest::newRow("club wider than a narrow cell")
        << QStringLiteral("Спартак-Москва") << 35 << Qt::LeftToRight;
    QTest::newRow("abilities") << QStringLiteral("Ск Уд Пс Др") << 190 << Qt::LeftToRight;
    QTest::newRow("odd width") << QStringLiteral("W") << 30 << Qt::LeftToRight;
    QTest::newRow("trailing spaces") << QStringLiteral("Зенит  ") << 140 << Qt::LeftToRight;
    QTest::newRow("leading spaces") << QStringLiteral("  Зенит") << 140 << Qt::LeftToRight;
    QTest::newRow("Latin ligature") << QStringLiteral("Griffin") << 120 << Qt::LeftToRight;
    QTest::newRow("right to left") << QStringLiteral("مصر") << 120 << Qt::LeftToRight;
    QTest::newRow("mixed, on a right-to-left desktop")
        << QStringLiteral("Зенит (مصر) 12") << 140 << Qt::RightToLeft;
    // Under TextShowMnemonic a single ampersand is not drawn but underlines the letter after it,
    // and a doubled one is drawn once.
    QTest::newRow("mnemonic") << QStringLiteral("A&B") << 120 << Qt::LeftToRight;
    QTest::newRow("escaped ampersand") << QStringLiteral("A&&B") << 120 << Qt::LeftToRight;
    QTest::newRow("tab") << QStringLiteral("A\tB") << 120 << Qt::LeftToRight;
    QTest::newRow("carriage return") << QStringLiteral("A\rB") << 120 << Qt::LeftToRight;
    QTest::newRow("line feed") << QStringLiteral("A\nB") << 120 << Qt::LeftToRight;
}

void ShapedTextCacheTest::samePixelsAsDrawText()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(Qt::LayoutDirection, direction);
    for (const qreal scale : {1.0, 1.5, 2.0}) {
        const Look look{.scale = scale, .direction = direction};
        // A new cache for each scale makes the first comparison test a fresh layout, not one left
        // from the scale before.
        ShapedTextCache cache;
        const QImage expected = cell(width, text, look);
        QCOMPARE(cell(width, text, look, &cache), expected);
        // The second time the text is drawn from what the first one kept.
        QCOMPARE(cell(width, text, look, &cache), expected);
    }
}

void ShapedTextCacheTest::changedLookLaysOutAgain()
{
    ShapedTextCache cache;
    // Cyrillic, Arabic and a digit in one string: the base direction decides the order of these
    // runs, so turning it changes the picture.
    const QString text = QStringLiteral("Динамо (مصر) 7");
    QCOMPARE(cell(140, text, {}, &cache), cell(140, text));

    const Look rightToLeft{.direction = Qt::RightToLeft};
    // Shows that the new look really changes the pixels. If it did not, the comparison below would
    // pass even with the old layout.
    QVERIFY(cell(140, text, rightToLeft) != cell(140, text));
    QCOMPARE(cell(140, text, rightToLeft, &cache), cell(140, text, rightToLeft));

    const Look larger{.font = gridFont(16)};
    QVERIFY(cell(140, text, larger) != cell(140, text));
    QCOMPARE(cell(140, text, larger, &cache), cell(140, text, larger));

    // A font sized in points grows with the resolution of what it paints on.
    Look points;
    points.font.setPointSize(8);
    QCOMPARE(cell(140, text, points, &cache), cell(140, text, points));
    Look denser = points;
    denser.dpi = 144;
    // Both looks hold equal fonts, yet 8 points are about 10.7 pixels at 96 dpi and 16 at 144.
    // Comparing fonts alone would not tell these two apart.
    QVERIFY(cell(140, text, denser) != cell(140, text, points));
    QCOMPARE(cell(140, text, denser, &cache), cell(140, text, denser));
}

QTEST_MAIN(ShapedTextCacheTest)
#include "ShapedTextCacheTest.moc"
