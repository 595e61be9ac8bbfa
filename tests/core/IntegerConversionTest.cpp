// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/IntegerConversion.h"

#include "platform/Errors.h"

#include <QTest>

// Pins down which texts toInt32() turns into a number and which it refuses. QTest pairs each test
// with its _data() function: converts() compares the result with the row's value, refuses()
// expects a ConversionError. Rows share no state, so a new case needs just a new row.
class IntegerConversionTest : public QObject
{
    Q_OBJECT

private slots:
    void converts_data();
    void converts();
    void refuses_data();
    void refuses();
};

void IntegerConversionTest::converts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("plain") << "25" << 25;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("leading spaces") << "   7" << 7;
    QTest::newRow("minus") << "-3" << -3;
    QTest::newRow("plus") << "+4" << 4;
    QTest::newRow("spaces then sign") << "  -12" << -12;
    QTest::newRow("largest") << "2147483647" << 2147483647;
    // The smallest value is built as -2147483647 - 1 because 2147483648 does not fit an int, and
    // the column needs exactly that type.
    QTest::newRow("smallest") << "-2147483648" << int(-2147483647 - 1);
}

void IntegerConversionTest::converts()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(toInt32(text), value);
}

void IntegerConversionTest::refuses_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("spaces only") << "  ";
    QTest::newRow("sign only") << "-";
    QTest::newRow("trailing space") << "12 ";
    QTest::newRow("space after sign") << "- 1";
    QTest::newRow("two signs") << "+-1";
    QTest::newRow("letter") << "1a";
    QTest::newRow("fraction") << "1.5";
    QTest::newRow("hexadecimal") << "0x10";
    QTest::newRow("dollar hexadecimal") << "$10";
    QTest::newRow("tab before") << "\t5";
    // U+0663 counts as a digit in Unicode, so a check by QChar::isDigit() would let it through.
    QTest::newRow("arabic-indic digit") << QString::fromUtf16(u"\u0663");
    QTest::newRow("above largest") << "2147483648";
    QTest::newRow("below smallest") << "-2147483649";
    QTest::newRow("far too long") << QString(40, u'9');
}

void IntegerConversionTest::refuses()
{
    QFETCH(QString, text);
    try {
        toInt32(text);
        QFAIL("no conversion error");
    } catch (const ConversionError &error) {
        // The message has to quote the refused text as it was given; for the empty row that is a
        // bare pair of quotes.
        QVERIFY2(error.text().contains(u'"' + text + u'"'), qPrintable(error.text()));
    }
}

QTEST_GUILESS_MAIN(IntegerConversionTest)
#include "IntegerConversionTest.moc"
