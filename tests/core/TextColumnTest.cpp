// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/TextColumn.h"

#include "Main/IntegerConversion.h"
#include "platform/Errors.h"

#include <QRandomGenerator>
#include <QSet>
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

// Appends the texts as the reader does, many at once: room for all of them, then written; a
// column of distinct values first adds those it lacks, some of them known to it already.
void appendTexts(TextColumn &column, const QStringList &texts)
{
    const qsizetype count = texts.size();
    if (column.kind() == Kind::Plain) {
        size_t chars = 0;
        for (const QString &text : texts)
            chars += size_t(text.size());
        const TextPool::Room room = column.appendTexts(count, chars);
        uint32_t end = room.base;
        for (qsizetype i = 0; i < count; ++i) {
            std::copy(texts[i].utf16(), texts[i].utf16() + texts[i].size(),
                      room.chars + (end - room.base));
            end += uint32_t(texts[i].size());
            room.ends[i] = end;
        }
        return;
    }
    if (column.kind() == Kind::Distinct) {
        TextPool values;
        std::vector<size_t> hashes;
        std::vector<int32_t> known;
        for (qsizetype i = 0; i < count; ++i) {
            values.append(texts[i]);
            hashes.push_back(qHash(texts[i]));
            // Past the end of the known ones, and every other one, left for the column to find.
            if (i < count / 2)
                known.push_back(i % 2 == 0 ? column.findDistinct(texts[i], hashes.back()) : -1);
        }
        const std::vector<std::vector<int32_t>> indices =
            column.addDistinctValues({{&values, &hashes, &known}});
        std::copy(indices[0].begin(), indices[0].end(), column.appendSlots(count));
        return;
    }
    int32_t *cells = column.appendSlots(count);
    for (qsizetype i = 0; i < count; ++i) {
        const int32_t kept = TextColumn::keptNumber(texts[i].utf16(), texts[i].size());
        if (kept >= 0) {
            cells[i] = kept;
        } else if (texts[i].isEmpty()) {
            cells[i] = TextColumn::EmptySlot;
        } else {
            column.exceptionTexts().append(texts[i]);
            cells[i] = -int32_t(column.exceptionTexts().size());
        }
    }
}

} // namespace

class TextColumnTest : public QObject
{
    Q_OBJECT

private slots:
    void numbersKeepTheirTexts_data();
    void numbersKeepTheirTexts();
    void keptNumbers_data();
    void keptNumbers();
    void appendedInBatches_data();
    void appendedInBatches();
    void distinctValuesKeptOnce();
    void distinctValuesOfManyLists();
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
    appendTexts(column, Awkward);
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

void TextColumnTest::appendedInBatches_data()
{
    numbersKeepTheirTexts_data();
}

// Batches of random sizes, the empty one included, against a plain list; then once more after
// the column is cleared.
void TextColumnTest::appendedInBatches()
{
    QFETCH(int, kind);
    QRandomGenerator random(11);
    TextColumn column{Kind(kind)};
    QStringList expected;
    for (int batch = 0; batch < 200; ++batch) {
        QStringList texts;
        const int count = random.bounded(30);
        for (int i = 0; i < count; ++i)
            texts.append(Awkward[random.bounded(Awkward.size())]);
        appendTexts(column, texts);
        expected.append(texts);
    }
    checkHolds(column, expected);
    column.clear();
    QCOMPARE(column.size(), 0);
    appendTexts(column, {"007", "Россия"});
    checkHolds(column, {"007", "Россия"});
}

void TextColumnTest::distinctValuesKeptOnce()
{
    TextColumn column{Kind::Distinct};
    appendTexts(column, {"Зенит", "Сантос", "зенит", "Зенит", "", "Сантос", ""});
    QCOMPARE(column.distinctCount(), 4);
    const QList<int32_t> indices = {0, 1, 2, 0, 3, 1, 3};
    for (qsizetype i = 0; i < column.size(); ++i) {
        QCOMPARE(column.index(i), indices[i]);
        QCOMPARE(column.distinctValue(column.index(i)), column[i]);
    }
    appendTexts(column, {"Сантос", "Арсенал", "", "Арсенал"});
    QCOMPARE(column.distinctCount(), 5);
    QCOMPARE(column.index(7), 1);
    QCOMPARE(column.index(8), 4);
    QCOMPARE(column.index(10), 4);
    QCOMPARE(column[8], u"Арсенал");
    QCOMPARE(TextColumn().distinctCount(), 0);
}

// Values of several lists added at once, enough of them for the work to be shared by threads:
// a value new to the column takes one index in every list, numbered in the order of the lists.
void TextColumnTest::distinctValuesOfManyLists()
{
    TextColumn column{Kind::Distinct};
    appendTexts(column, {"Клуб 5", "Зенит"});
    std::vector<TextPool> texts(3);
    std::vector<std::vector<size_t>> hashes(3);
    QSet<QString> distinct = {"Клуб 5", "Зенит"};
    for (size_t list = 0; list < 3; ++list) {
        for (int i = 0; i < 20000; ++i) {
            const QString text =
                QStringLiteral("Клуб %1").arg((i * 7 + 5 + int(list) * 5000) % 30000);
            texts[list].append(text);
            hashes[list].push_back(qHash(text));
            distinct.insert(text);
        }
    }
    // The first list knows where its first value is; the others know none of theirs.
    std::vector<std::vector<int32_t>> known = {{0}, {}, {}};
    std::vector<TextColumn::NewValues> lists;
    for (size_t list = 0; list < 3; ++list)
        lists.push_back({&texts[list], &hashes[list], &known[list]});
    const std::vector<std::vector<int32_t>> indices = column.addDistinctValues(lists);

    QCOMPARE(column.distinctCount(), distinct.size());
    QCOMPARE(column.distinctValue(0), u"Клуб 5");
    QCOMPARE(column.distinctValue(1), u"Зенит");
    QCOMPARE(column.distinctValue(2), u"Клуб 12");
    QCOMPARE(column.distinctValue(3), u"Клуб 19");
    for (size_t list = 0; list < 3; ++list) {
        QCOMPARE(indices[list].size(), size_t(20000));
        for (qsizetype i = 0; i < 20000; ++i) {
            const int32_t index = indices[list][size_t(i)];
            if (column.distinctValue(index) != texts[list][i] ||
                column.findDistinct(texts[list][i], hashes[list][size_t(i)]) != index)
                QFAIL(qPrintable(QStringLiteral("list %1, value %2").arg(list).arg(i)));
        }
    }
}

// The reader's way of filling: room for many entries at once, written afterwards.
void TextColumnTest::bulkRoom()
{
    TextColumn names;
    appendTexts(names, {"Иван"});
    const TextPool::Room room = names.appendTexts(2, 5);
    std::u16string_view chars = u"ЛиКим";
    std::copy(chars.begin(), chars.end(), room.chars);
    room.ends[0] = room.base + 2;
    room.ends[1] = room.base + 5;
    checkHolds(names, {"Иван", "Ли", "Ким"});

    TextColumn ages{Kind::Number};
    appendTexts(ages, {"007"});
    TextPool &texts = ages.exceptionTexts();
    texts.append(u" 8");
    int32_t *cells = ages.appendSlots(3);
    cells[0] = 25;
    cells[1] = -1 - 1;
    cells[2] = TextColumn::EmptySlot;
    checkHolds(ages, {"007", "25", " 8", ""});
}

QTEST_GUILESS_MAIN(TextColumnTest)
#include "TextColumnTest.moc"
