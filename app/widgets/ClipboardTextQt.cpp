// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ClipboardText.h"

#include <QClipboard>
#include <QGuiApplication>

void setClipboardUnicodeText(QWidget *, const QString &text)
{
    // Here no program holds the clipboard open: whoever claims it last owns it.
    QGuiApplication::clipboard()->setText(text);
}
