// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

// Reads decimal digits, optionally preceded by spaces and a sign, as a 32-bit signed integer;
// false for anything else, the empty text included.
bool readInt32Fully(QStringView text, int32_t &value);

// The same; a text of up to nine plain digits, what market lists hold, is read in line.
inline bool readInt32(QStringView text, int32_t &value)
{
    const qsizetype n = text.size();
    if (n == 0 || n > 9)
        return readInt32Fully(text, value);
    const char16_t *units = text.utf16();
    uint32_t result = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const uint32_t digit = uint32_t(units[i]) - u'0';
        if (digit > 9)
            return readInt32Fully(text, value);
        result = result * 10 + digit;
    }
    value = int32_t(result);
    return true;
}

// The error's text for a text that is no whole number, quoting it.
QString notWholeNumberText(QStringView text);

[[noreturn]] void throwNotWholeNumber(QStringView text);

// As readInt32, but a text that is no whole number throws ConversionError quoting the text.
inline int32_t toInt32(QStringView text)
{
    int32_t value;
    if (!readInt32(text, value)) [[unlikely]]
        throwNotWholeNumber(text);
    return value;
}
