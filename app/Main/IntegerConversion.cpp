#include "IntegerConversion.h"

#include "Errors.h"

[[noreturn]] static void fail(QStringView text)
{
    throw ConversionError(QStringLiteral("\"%1\" не является целым числом").arg(text));
}

int32_t toInt32(QStringView text)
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
        fail(text);
    // Accumulate as a negative number, so that INT32_MIN needs no special case.
    int64_t value = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            fail(text);
        value = value * 10 - (c - u'0');
        if (value < INT32_MIN)
            fail(text);
    }
    if (!negative) {
        if (value < -int64_t(INT32_MAX))
            fail(text);
        value = -value;
    }
    return int32_t(value);
}
