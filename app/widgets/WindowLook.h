// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// The look every window of the program shares: "MS Sans Serif" 8 pt, or its metric twin, at
// 11 pixels whatever the screen's resolution, on the button-face colour.
void setWindowLook(QWidget *window);
