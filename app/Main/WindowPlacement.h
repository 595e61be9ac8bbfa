#pragma once

class QWidget;

// Puts a window's frame, title bar included, in the middle of its screen's work area. A window
// manager frames a window only once it is mapped, so a window shown for the first time is put
// there again as soon as its frame is known.
void centreOnScreen(QWidget *window);
