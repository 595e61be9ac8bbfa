// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/IntegerConversion.h"

#include "platform/Errors.h"

bool readInt32Fully(QStringView text, int32_t &result)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == n)
        return false;
    // Accumulate as a negative number, so that INT32_MIN needs no special case.
    int64_t value = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 - (c - u'0');
        if (value < INT32_MIN)
            return false;
    }
    if (!negative) {
        if (value < -int64_t(INT32_MAX))
            return false;
        value = -value;
    }
    result = int32_t(value);
    return true;
}

QString notWholeNumberText(QStringView text)
{
    return QStringLiteral("\"%1\" не является целым числом").arg(text);
}

void throwNotWholeNumber(QStringView text)
{
    throw ConversionError(notWholeNumberText(text));
}
