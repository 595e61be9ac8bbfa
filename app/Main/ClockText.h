// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// What the status bar's clock shows: the locale's short date, two spaces and its long time
// without the time zone, whose name says nothing on a desk clock.
QString clockText(const QLocale &locale, const QDateTime &moment);

// A time format with its time-zone fields dropped, together with the spaces (and a pair of
// brackets) that only set them apart; quoted text stays as it is.
QString timeFormatWithoutZone(const QString &format);
