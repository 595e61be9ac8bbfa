// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QSpinBox;

// The whole number a spin edit shows. While its text is not one (an emptied field, say) the
// spin edit still holds its last value; the text counts, as its minimum, or as its maximum
// where it is a number past that.
int shownValue(const QSpinBox *spinEdit);

// Lets the mouse wheel change a watched control only while it has the keyboard focus; over
// another control the turn goes nowhere, so a turn on the way to the grid changes no criterion.
class FocusedWheelOnly final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
