// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/Main.h"
#include "Main/PlayerGrid.h"
#include "ui_Main.h"

#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

#include <array>

// What a screen reader calls each control. Without it every field of the search frame would be
// called after the frame's title, and the buttons, which show pictures only, not at all. The
// hints stay the controls' descriptions; nothing on the screen changes.
void TFormMercat::setupAccessibleNames()
{
    struct Bounds
    {
        QLabel *label;
        QSpinBox *min;
        QSpinBox *max;
    };
    const std::array<Bounds, 7> bounds = {{
        {ui->Label4, ui->SpinEditAgeMin, ui->SpinEditAgeMax},
        {ui->Label5, ui->SpinEditTalentMin, ui->SpinEditTalentMax},
        {ui->Label7, ui->SpinEditPowerMin, ui->SpinEditPowerMax},
        {ui->Label8, ui->SpinEditHealthMin, ui->SpinEditHealthMax},
        {ui->Label9, ui->SpinEditPriceMin, ui->SpinEditPriceMax},
        {ui->Label6, ui->SpinEditZPMin, ui->SpinEditZPMax},
        {ui->Label10, ui->SpinEditTurMin, ui->SpinEditTurMax},
    }};
    for (const Bounds &pair : bounds) {
        pair.min->setAccessibleName(pair.label->text() + QStringLiteral(", минимум"));
        pair.max->setAccessibleName(pair.label->text() + QStringLiteral(", максимум"));
    }
    ui->ComboBoxPos->setAccessibleName(ui->Label1->text());
    ui->ComboBoxExCountry->setAccessibleName(ui->Label2->text());
    ui->ComboBoxClub->setAccessibleName(ui->Label3->text());
    ui->SpinEdit1->setAccessibleName(ui->Label11->text());

    // A button is called as its command's menu item is.
    const std::array<std::pair<const char *, QAction *>, 8> commands = {{
        {"ToolButtonClear", ui->NClear},
        {"ToolButtonOpen", ui->NOpen},
        {"ToolButtonSort", ui->NSort},
        {"ToolButtonSearch", ui->NSearch},
        {"ToolButtonExcel", ui->NExcel},
        {"ToolButtonStat", ui->N3},
        {"ToolButtonExit", ui->NExit},
        {"ToolButtonAbout", ui->NAbout},
    }};
    for (const auto &[button, command] : commands)
        ToolBar1->findChild<QToolButton *>(QLatin1String(button))
            ->setAccessibleName(command->text());

    ui->StringGrid1->setAccessibleName(QStringLiteral("Игроки"));
}
