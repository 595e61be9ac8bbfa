// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

// Lets the mouse wheel change a watched control only while it has the keyboard focus; over
// another control the turn goes nowhere, so a turn on the way to the grid changes no criterion.
class FocusedWheelOnly final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
