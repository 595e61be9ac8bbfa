// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QList>

// How far apart two colours stand as WCAG 2 measures it, from their relative luminance: from
// 1 : 1 for the same colour to 21 : 1 for black on white, returned as 1 to 21.
double contrastRatio(QColor a, QColor b);

// The colour to draw in on a background so that it reaches at least `least` : 1 against it: the
// preferred colour where it reaches that against the background and each colour beside it;
// else the grey that does so against the background and stands out most from those beside it,
// and with none beside, from the background itself (black or white).
QColor readableColour(QColor preferred, QColor background, const QList<QColor> &beside,
                      double least);
