// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ColourContrast.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Undoes the sRGB curve of one channel from 0 to 1: a straight line near black, a power above it,
// so 0.5 gives about 0.214.
double channelLuminance(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white 1. Alpha plays no part.
double relativeLuminance(QColor colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * channelLuminance(rgb.redF()) + 0.7152 * channelLuminance(rgb.greenF()) +
           0.0722 * channelLuminance(rgb.blueF());
}

double leastContrast(QColor colour, const QList<QColor> &others)
{
    // With no colours to compare, infinity remains and passes any finite minimum.
    double least = std::numeric_limits<double>::infinity();
    for (const QColor &other : others)
        least = std::min(least, contrastRatio(colour, other));
    return least;
}

} // namespace

double contrastRatio(QColor a, QColor b)
{
    const double first = relativeLuminance(a);
    const double second = relativeLuminance(b);
    // Lighter over darker, so the order of the arguments does not matter. The 0.05 keeps the
    // divisor above zero: 1.05 / 0.05 = 21 for white and black.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor readableColour(QColor preferred, QColor background, const QList<QColor> &beside,
                      double least)
{
    if (contrastRatio(preferred, background) >= least && leastContrast(preferred, beside) >= least)
        return preferred;
    // Contrast depends on luminance alone, so the greys hold every answer there is.
    QColor best = contrastRatio(Qt::black, background) >= contrastRatio(Qt::white, background)
                      ? QColor(Qt::black)
                      : QColor(Qt::white);
    // Any grey that passes beats this start; if none does, the black or white chosen above is
    // returned though it misses least.
    std::pair<double, double> bestReach(-1, -1);
    for (int level = 0; level < 256; ++level) {
        const QColor grey(level, level, level);
        const double onBackground = contrastRatio(grey, background);
        if (onBackground < least)
            continue;
        // Pairs compare their first part first, so the background decides only between equals, as
        // when beside is empty and every first part is infinite.
        const std::pair<double, double> reach(leastContrast(grey, beside), onBackground);
        if (reach > bestReach) {
            bestReach = reach;
            best = grey;
        }
    }
    return best;
}
