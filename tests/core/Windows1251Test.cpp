// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Windows1251.h"

#include <QStringDecoder>
#include <QTest>

#ifdef _WIN32
#include <windows.h>
#endif

// The built-in code page against the system's own decoder: ICU where Qt has it, and the
// code page service of Windows (or wine) on Windows.
class Windows1251Test : public QObject
{
    Q_OBJECT

private slots:
    void matchesTheSystemDecoder();
};

void Windows1251Test::matchesTheSystemDecoder()
{
    QByteArray bytes(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        bytes[b] = char(b);
    const QString ours = Windows1251::decode(bytes);
#ifdef _WIN32
    std::wstring wide(256, L'\0');
    const int length = MultiByteToWideChar(1251, 0, bytes.constData(), 256, wide.data(), 256);
    QCOMPARE(length, 256);
    for (int b = 0; b < 256; ++b) {
        // Windows maps the unmapped byte 0x98 to U+0098 or to nothing; the rest must agree.
        if (b == 0x98)
            continue;
        QCOMPARE(uint(ours[b].unicode()), uint(wide[b]));
    }
#else
    QStringDecoder icu("windows-1251", QStringConverter::Flag::Stateless);
    if (!icu.isValid())
        QSKIP("this Qt has no ICU");
    QCOMPARE(ours, QString(icu(bytes)));
#endif
    QCOMPARE(ours[0x98].unicode(), u'\u0098');
    QCOMPARE(ours[0xC0], QChar(u'А'));
    QCOMPARE(ours[0xB8], QChar(u'ё'));
}

QTEST_GUILESS_MAIN(Windows1251Test)
#include "Windows1251Test.moc"
