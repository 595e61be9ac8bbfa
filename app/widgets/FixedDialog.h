// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

// A small window of fixed size with a dialog border, centred on the screen each time it is
// shown, in the button-face colour and the program's small font. Escape does not close it:
// only its OK button and its close box do.
class FixedDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FixedDialog(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
