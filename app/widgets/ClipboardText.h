// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

// Leaves the text alone on the system clipboard as Unicode text, removing what it held.
// Throws Error when the clipboard cannot be taken; it then keeps its earlier content.
void setClipboardUnicodeText(QWidget *owner, const QString &text);
