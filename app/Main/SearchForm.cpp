// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/Main.h"
#include "ui_Main.h"
#include "widgets/FocusedWheelOnly.h"

#include <QComboBox>
#include <QSpinBox>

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
