// SPDX-License-Identifier: GPL-3.0-or-later
#include "automation/Automation.h"

#include <QString>
#include <QTest>

namespace {

QString qt(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// The view points into the QString's own buffer, so the string must outlive it. A temporary passed
// straight to append lasts until that call is over.
std::u16string_view view(const QString &text)
{
    return {reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size())};
}

} // namespace

// The text arrays in which the export hands its cells to either back end.
class AutomationTest final : public QObject
{
    Q_OBJECT

private slots:
    void cellsReadBackAcrossBlocks();
    void textsBecomeUtf8_data();
    void textsBecomeUtf8();
    void copiesShareUntilOneAppends();
    void noCellPastTheLast();
    void streamedArrayReadsWindowsAsAsked();
    void streamedWindowStopsWhenFull();
};

void AutomationTest::cellsReadBackAcrossBlocks()
{
    // Cells of 2 MB in UTF-8, short ones and empty ones: several of them do not fit behind
    // the one before and start a block of their own.
    QStringList cells;
    // The remainder by 4 picks the kind of cell: 0 and 3 long, 1 empty, 2 short. With four
    // columns, each row holds all three kinds. Each long cell has its own length and letter, so a
    // cell read from the wrong place is noticed.
    for (int i = 0; i < 24; ++i) {
        if (i % 4 == 1)
            cells << QString();
        else if (i % 4 == 2)
            cells << QString::number(i);
        else
            cells << QString(1000000 + i, QChar(u'а' + i));
    }
    TextArray texts(6, 4);
    for (const QString &cell : cells)
        texts.append(view(cell));
    // Rows and columns count from 1 and the list from 0: cell (2,3) is cells[6], the short text
    // "6".
    for (int r = 1; r <= 6; ++r) {
        for (int c = 1; c <= 4; ++c)
            QVERIFY2(qt(texts.at(r, c)) == cells[(r - 1) * 4 + c - 1],
                     qPrintable(QString("cell %1, %2").arg(r).arg(c)));
    }
}

void AutomationTest::textsBecomeUtf8_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("utf8");
    QTest::newRow("Latin and digits") << "Zenit 1925" << QByteArray("Zenit 1925");
    QTest::newRow("Cyrillic") << "Ёж я" << QByteArray("\xD0\x81\xD0\xB6 \xD1\x8F");
    QTest::newRow("sign of three bytes") << "№" << QByteArray("\xE2\x84\x96");
    // The two halves must join into one sequence of four bytes, not be converted one by one. A
    // half without its partner becomes U+FFFD, the three bytes in the row below.
    QTest::newRow("surrogate pair")
        << QString::fromUtf16(u"\U0001F600") << QByteArray("\xF0\x9F\x98\x80");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("\xEF\xBF\xBD");
}

void AutomationTest::textsBecomeUtf8()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, utf8);
    TextArray texts(1, 2);
    texts.append(view(text));
    const std::string_view cell = texts.at(1, 1);
    QCOMPARE(QByteArray(cell.data(), qsizetype(cell.size())), utf8);
    // The second cell was never appended and still reads as an empty text.
    QCOMPARE(texts.at(1, 2).size(), std::size_t(0));
}

void AutomationTest::copiesShareUntilOneAppends()
{
    TextArray first(2, 1);
    first.append(u"Иван");
    // The copy is taken when one of the two cells is filled. The later append must give the first
    // array storage of its own, or the second name would show up in the copy as well.
    const TextArray copy = first;
    first.append(u"Пётр");
    QCOMPARE(qt(copy.at(1, 1)), "Иван");
    QCOMPARE(qt(copy.at(2, 1)), QString());
    QCOMPARE(qt(first.at(2, 1)), "Пётр");
}

void AutomationTest::noCellPastTheLast()
{
    TextArray texts(1, 1);
    texts.append(u"1");
    QVERIFY_THROWS_EXCEPTION(AutomationError, texts.append(u"2"));
    // The refused append must leave the cells already there as they were.
    QCOMPARE(qt(texts.at(1, 1)), "1");
}

void AutomationTest::streamedArrayReadsWindowsAsAsked()
{
    // Two full windows and a rest of 5 rows, so that the last request has to be cut short.
    const int32_t rows = TextArray::WindowRows * 2 + 5;
    QList<QPair<int32_t, int32_t>> asked;
    const TextArray texts(rows, 2, [&asked](TextArray &window, int32_t first, int32_t count) {
        asked << qMakePair(first, count);
        for (int32_t r = first; r < first + count; ++r) {
            window.append(view(QString::number(r)));
            window.append(view(r % 2 ? QString() : "ряд " + QString::number(r)));
        }
    });
    // Creating the array asks for nothing; the source is called only when a cell is read.
    QVERIFY(asked.isEmpty());

    for (int32_t r = 1; r <= rows; ++r) {
        QCOMPARE(qt(texts.at(r, 1)), QString::number(r));
        QCOMPARE(qt(texts.at(r, 2)), r % 2 ? QString() : "ряд " + QString::number(r));
    }
    const int32_t w = TextArray::WindowRows;
    // Two cells are read from each row in ascending order, yet the source is called once per
    // window and not once per cell or row.
    QCOMPARE(asked, (QList<QPair<int32_t, int32_t>>{{1, w}, {w + 1, w}, {2 * w + 1, 5}}));

    // A row read before is asked for again, from that row on; copies read the same source.
    const TextArray copy = texts;
    QCOMPARE(qt(copy.at(7, 1)), "7");
    QCOMPARE(asked.last(), qMakePair(7, w));
    // Reading past the last row gives an empty text, whereas an append to an array fed by a source
    // throws.
    QCOMPARE(qt(copy.at(rows + 1, 1)), QString());
    TextArray writable = texts;
    QVERIFY_THROWS_EXCEPTION(AutomationError, writable.append(u"x"));
}

// Rows of a megabyte each: a window holds a few MiB of them, not a few thousand rows.
void AutomationTest::streamedWindowStopsWhenFull()
{
    const int32_t rows = 30;
    const auto cell = [](int32_t r) { return QString(1000000, QChar(u'a' + r % 26)); };
    QList<int32_t> firsts;
    const TextArray texts(rows, 1, [&](TextArray &window, int32_t first, int32_t count) {
        firsts << first;
        // The source may stop before count rows are delivered. The array then has to ask again
        // from the first row it lacks.
        for (int32_t r = first; r < first + count && !window.full(); ++r)
            window.append(view(cell(r)));
    });
    for (int32_t r = 1; r <= rows; ++r)
        QVERIFY2(qt(texts.at(r, 1)) == cell(r), qPrintable(QString::number(r)));
    QVERIFY(firsts.size() > 3);
    for (qsizetype i = 1; i < firsts.size(); ++i) {
        // The distance between two requests is the number of rows the earlier window held. At
        // least 1 means that reading advances. The bound allows one row of 1,000,000 bytes above
        // the limit, because full() is asked before a row is added and not after.
        const int32_t windowRows = firsts[i] - firsts[i - 1];
        QVERIFY2(windowRows >= 1 &&
                     windowRows * 1000000 <= int32_t(TextArray::WindowBytes) + 1000000,
                 qPrintable(QString::number(windowRows)));
    }
}

QTEST_GUILESS_MAIN(AutomationTest)
#include "AutomationTest.moc"
