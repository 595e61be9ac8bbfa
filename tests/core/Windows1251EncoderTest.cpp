// SPDX-License-Identifier: GPL-3.0-or-later
#include "Windows1251Encoder.h"

#include "platform/Windows1251.h"

#include <QTest>

// The encoder the tests and the generator write their lists with: the decoder's inverse.
class Windows1251EncoderTest : public QObject
{
    Q_OBJECT

private slots:
    void encodesWhatItDecodes();
    void refusesWhatItCannotEncode();
};

void Windows1251EncoderTest::encodesWhatItDecodes()
{
    // The bytes may start uninitialized because the loop below writes all 256 of them before
    // anything reads one.
    QByteArray bytes(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        bytes[b] = char(b);
    // Holds only if decoding gives each byte a character of its own, 0x98 included.
    QCOMPARE(encodeWindows1251(Windows1251::decode(bytes)), std::optional<QByteArray>(bytes));
    QCOMPARE(encodeWindows1251(u"Россия/Зенит"),
             std::optional<QByteArray>("\xD0\xEE\xF1\xF1\xE8\xFF/\xC7\xE5\xED\xE8\xF2"));
}

void Windows1251EncoderTest::refusesWhatItCannotEncode()
{
    QVERIFY(!encodeWindows1251(u"Ελλάδα"));
    // é has the code 0xE9, which is the byte of й here, so a plain cast would go wrong unnoticed.
    QVERIFY(!encodeWindows1251(u"\u00E9"));
}

QTEST_GUILESS_MAIN(Windows1251EncoderTest)
#include "Windows1251EncoderTest.moc"
