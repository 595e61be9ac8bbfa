// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/FocusedWheelOnly.h"

#include <QEvent>
#include <QWidget>

bool FocusedWheelOnly::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    const auto *control = qobject_cast<QWidget *>(watched);
    if (!control || control->hasFocus())
        return false;
    // Taken here, the turn reaches neither the control nor the widgets around it.
    event->accept();
    return true;
}
