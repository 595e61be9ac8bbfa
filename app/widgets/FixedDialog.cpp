// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/FixedDialog.h"

#include "widgets/WindowLook.h"
#include "widgets/WindowPlacement.h"

#include <QKeyEvent>

FixedDialog::FixedDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowLook(this);
}

void FixedDialog::showEvent(QShowEvent *event)
{
    centreOnScreen(this);
    QDialog::showEvent(event);
}

void FixedDialog::keyPressEvent(QKeyEvent *event)
{
    // QDialog would reject on Escape; these windows have no button for it.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
