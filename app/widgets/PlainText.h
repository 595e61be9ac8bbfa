// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

// A hint that shows its text as written: a tooltip otherwise takes text that looks like markup,
// such as a name from the market list, for rich text.
QString plainToolTip(const QString &text);

// The application's error report: a message box that shows the error's text as written.
void showErrorMessage(QWidget *parent, const QString &text);
