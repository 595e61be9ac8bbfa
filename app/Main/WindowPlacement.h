#pragma once

#include <QRect>

// Where a window's frame, title bar included, goes at its first showing: in the middle of the
// work area, or, along a side where it is larger than the work area, at the work area's edge, so
// that its title bar stays on the screen.
QRect placedFrame(QSize frame, const QRect &workArea);
