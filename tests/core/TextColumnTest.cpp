// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/TextColumn.h"

#include "Main/IntegerConversion.h"
#include "platform/Errors.h"

#include <QRandomGenerator>
#include <QTest>

#include <optional>

namespace {

using Kind = TextColumn::Kind;

// What a column of any kind must give back: the texts exactly, and numbers as toInt32 gives.
void checkHolds(const TextColumn &column, const QStringList &texts)
{
    QCOMPARE(column.size(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QCOMPARE(column[i].toString(), texts[i]);
        std::optional<int32_t> expected;
        QString expectedError;
        try {
            expected = toInt32(texts[i]);
        } catch (const ConversionError &error) {
            expectedError = error.text();
        }
        try {
            const int32_t number = column.number(i);
            QVERIFY2(expected.has_value(), qPrintable(texts[i]));
            QCOMPARE(number, *expected);
        } catch (const ConversionError &error) {
            QCOMPARE(error.text(), expectedError);
        }
    }
}

// Texts that look like numbers in every way but the usual one, and some that are no numbers.
const QStringList Awkward = {"0",
                             "7",
                             "99999",
                             "100000",
                             "007",
                             " 7",
                             "7 ",
                             "+5",
                             "-0",
                             "-5",
                             "",
                             "00",
                             "2147483647",
                             "2147483648",
                             "-2147483648",
                             "12345678901234567890",
                             "abc",
                             "٣",
                             "1x",
                             "Россия"};

} // namespace

class TextColumnTest : public QObject
{
    Q_OBJECT

private slots:
    void numbersKeepTheirTexts_data();
    void numbersKeepTheirTexts();
    void keptNumbers_data();
    void keptNumbers();
    void setLastAndTruncate_data();
    void setLastAndTruncate();
    void distinctValuesKeptOnce();
    void bulkRoom();
};

void TextColumnTest::numbersKeepTheirTexts_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("plain") << int(Kind::Plain);
    QTest::newRow("distinct") << int(Kind::Distinct);
    QTest::newRow("number") << int(Kind::Number);
}

// Every kind holds any text: the kind only decides how it is kept.
void TextColumnTest::numbersKeepTheirTexts()
{
    QFETCH(int, kind);
    TextColumn column{Kind(kind)};
    for (const QString &text : Awkward)
        column.append(text);
    checkHolds(column, Awkward);
}

void TextColumnTest::keptNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kept");
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("one digit") << "7" << 7;
    QTest::newRow("largest kept") << "99999" << 99999;
    QTest::newRow("too large") << "100000" << -1;
    QTest::newRow("leading zero") << "007" << -1;
    QTest::newRow("two zeros") << "00" << -1;
    QTest::newRow("leading space") << " 7" << -1;
    QTest::newRow("trailing space") << "7 " << -1;
    QTest::newRow("plus") << "+5" << -1;
    QTest::newRow("minus zero") << "-0" << -1;
    QTest::newRow("negative") << "-5" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("letter") << "1x" << -1;
}

// Only the usual text of a small number is kept as a number, so the texts read back unchanged.
void TextColumnTest::keptNumbers()
{
    QFETCH(QString, text);
    QFETCH(int, kept);
    QCOMPARE(TextColumn::keptNumber(text.utf16(), text.size()), kept);
    const QByteArray bytes = text.toLatin1();
    QCOMPARE(TextColumn::keptNumber(bytes.constData(), bytes.size()), kept);
    if (kept >= 0)
        QCOMPARE(TextColumn::numberText(kept), text);
}

void TextColumnTest::setLastAndTruncate_data()
{
    numbersKeepTheirTexts_data();
}

// Entries filled one at a time, replaced and taken back, in random order against a plain list.
void TextColumnTest::setLastAndTruncate()
{
    QFETCH(int, kind);
    QRandomGenerator random(11);
    TextColumn column{Kind(kind)};
    QStringList expected;
    for (int step = 0; step < 3000; ++step) {
        const QString text = Awkward[random.bounded(Awkward.size())];
        const int action = random.bounded(10);
        if (action < 5 || expected.isEmpty()) {
            column.append(text);
            expected.append(text);
        } else if (action < 9) {
            column.setLast(text);
            expected.last() = text;
        } else {
            const qsizetype keep = random.bounded(expected.size() + 1);
            column.truncate(keep);
            expected.resize(keep);
        }
    }
    checkHolds(column, expected);
    column.clear();
    QCOMPARE(column.size(), 0);
    column.append(u"007");
    checkHolds(column, {"007"});
}

void TextColumnTest::distinctValuesKeptOnce()
{
    TextColumn column{Kind::Distinct};
    for (const char16_t *text : {u"Зенит", u"Сантос", u"зенит", u"Зенит", u"", u"Сантос", u""})
        column.append(QStringView(text));
    QCOMPARE(column.distinctCount(), 4);
    const QList<int32_t> indices = {0, 1, 2, 0, 3, 1, 3};
    for (qsizetype i = 0; i < column.size(); ++i) {
        QCOMPARE(column.index(i), indices[i]);
        QCOMPARE(column.distinctValue(column.index(i)), column[i]);
    }
    column.setLast(u"Арсенал");
    QCOMPARE(column[6], u"Арсенал");
    QCOMPARE(column.index(6), 4);
    QCOMPARE(column.distinctIndexOf(u"Сантос"), 1);
    // A value given as a view of the column itself, while the values move to make room.
    for (int i = 0; i < 1000; ++i)
        column.append(QStringLiteral("Клуб %1").arg(i));
    column.setLast(column[0]);
    QCOMPARE(column[column.size() - 1], u"Зенит");
    QCOMPARE(TextColumn().distinctCount(), 0);
}

// The reader's way of filling: room for many entries at once, written afterwards.
void TextColumnTest::bulkRoom()
{
    TextColumn names;
    names.append(u"Иван");
    const TextPool::Room room = names.appendTexts(2, 5);
    std::u16string_view chars = u"ЛиКим";
    std::copy(chars.begin(), chars.end(), room.chars);
    room.ends[0] = room.base + 2;
    room.ends[1] = room.base + 5;
    checkHolds(names, {"Иван", "Ли", "Ким"});

    TextColumn ages{Kind::Number};
    ages.append(u"007");
    TextPool &texts = ages.exceptionTexts();
    texts.append(u" 8");
    int32_t *cells = ages.appendSlots(3);
    cells[0] = 25;
    cells[1] = -1 - 1;
    cells[2] = TextColumn::EmptySlot;
    checkHolds(ages, {"007", "25", " 8", ""});
    ages.truncate(2);
    ages.append(u"+1");
    checkHolds(ages, {"007", "25", "+1"});
}

QTEST_GUILESS_MAIN(TextColumnTest)
#include "TextColumnTest.moc"
