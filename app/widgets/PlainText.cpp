// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/PlainText.h"

#include <QMessageBox>
#include <QWidget>

#include <cstdio>
#include <new>

QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return text;
    // Escaped inside rich text, with its spaces and line breaks kept.
    return QStringLiteral("<qt><span style=\"white-space:pre\">") + text.toHtmlEscaped() +
           QStringLiteral("</span></qt>");
}

void showErrorMessage(QWidget *parent, const QString &text)
{
    try {
        QMessageBox box(QMessageBox::Critical, parent ? parent->window()->windowTitle() : QString(),
                        text, QMessageBox::Ok, parent);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    } catch (const std::bad_alloc &) {
        // Not even the box fits; a terminal, if there is one, still shows why.
        std::fputs("Mercat: недостаточно памяти для окна сообщения\n", stderr);
    }
}
