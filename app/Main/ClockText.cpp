// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/ClockText.h"

namespace {

bool isSpace(QChar c)
{
    return c == u' ';
}

} // namespace

QString timeFormatWithoutZone(const QString &format)
{
    QString result;
    bool quoted = false;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't') {
            result += c;
            ++i;
            continue;
        }
        while (i < format.size() && format[i] == u't')
            ++i;
        // "(t)" leaves no empty brackets behind.
        if (result.endsWith(u'(') && i < format.size() && format[i] == u')') {
            result.chop(1);
            ++i;
        }
        const bool spaceBefore = result.size() > 0 && isSpace(result.back());
        while (!result.isEmpty() && isSpace(result.back()))
            result.chop(1);
        bool spaceAfter = false;
        while (i < format.size() && isSpace(format[i])) {
            spaceAfter = true;
            ++i;
        }
        // Fields on both sides stay apart by one space.
        if (!result.isEmpty() && i < format.size() && (spaceBefore || spaceAfter))
            result += u' ';
    }
    return result;
}

QString clockText(const QLocale &locale, const QDateTime &moment)
{
    return locale.toString(moment.date(), QLocale::ShortFormat) + QStringLiteral("  ") +
           locale.toString(moment.time(),
                           timeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat)));
}
