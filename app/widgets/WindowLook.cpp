// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/WindowLook.h"

#include <QWidget>

void setWindowLook(QWidget *window)
{
    QFont font;
#ifdef Q_OS_WIN
    // Windows' "MS Sans Serif" is a bitmap font whose sizes step with the scale, so text outgrows
    // the fixed cells: its TrueType twin of the same metrics, or the metric twin used on Linux,
    // scales exactly with the window; the bitmap face only where neither is there.
    font.setFamilies({QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("MS Sans Serif")});
#else
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
#endif
    font.setPixelSize(11);
    window->setFont(font);
    QPalette background = window->palette();
    background.setColor(QPalette::Window, background.color(QPalette::Button));
    window->setPalette(background);
}
