// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QApplication;

// What the program sets on its application object before it makes a window: the names the
// desktop knows it by, Qt's own texts in Russian, and the C library's number format.
void setUpApplication(QApplication &app);
