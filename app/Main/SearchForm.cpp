// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchForm.h"

#include "Main.h"
#include "SpinEdit.h"
#include "ui_Main.h"

#include <QComboBox>
#include <QEvent>
#include <QSpinBox>

int shownValue(const QSpinBox *spinEdit)
{
    if (spinEdit->hasAcceptableInput())
        return spinEdit->value();
    return SpinEdit::pastMaximum(spinEdit, spinEdit->cleanText()) ? spinEdit->maximum()
                                                                  : spinEdit->minimum();
}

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

void TFormMercat::setupSearchForm()
{
    auto *wheelFilter = new FocusedWheelOnly(this);
    const std::array<QSpinBox *, 14> search = searchSpinEdits();
    QList<QSpinBox *> spinEdits(search.begin(), search.end());
    spinEdits << ui->SpinEdit1;
    for (QSpinBox *spinEdit : spinEdits) {
        // A field left without a number then shows what the commands counted it as.
        spinEdit->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
        spinEdit->installEventFilter(wheelFilter);
    }
    for (QComboBox *box : {ui->ComboBoxPos, ui->ComboBoxExCountry, ui->ComboBoxClub})
        box->installEventFilter(wheelFilter);
}
