// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// Where a window's frame, title bar included, goes: in the middle of the work area, or, along a
// side where it is larger than the work area, at the work area's edge, so that its title bar
// stays on the screen.
QRect placedFrame(QSize frame, const QRect &workArea);

// Puts a window's frame where placedFrame says on its screen's work area. A window manager
// frames a window only once it is mapped, so a window shown for the first time is put there
// again as soon as its frame is known.
void centreOnScreen(QWidget *window);

// The client size of a window with this frame on a work area: the designed size along each side
// where it fits, else as much as the work area leaves beside the frame.
QSize fittedSize(QSize designed, QMargins frame, const QRect &workArea, qreal devicePixelRatio);

// As centreOnScreen, with the window's size first made to fit the work area as fittedSize says;
// the size it has now is the one it keeps where it fits. Its least size is left as it is.
void fitOnScreen(QWidget *window);
