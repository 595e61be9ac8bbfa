// SPDX-License-Identifier: GPL-3.0-or-later
#include "About/About.h"
#include "Info/Info.h"
#include "Main/Main.h"
#include "ui_Main.h"

void TFormMercat::createSideWindows()
{
    // Made once, after the main window and in this order; each is shown modally on demand.
    FormAbout = new TFormAbout(this);
    FormInfo = new TFormInfo(this);
    bindCommand(ui->NAbout, &TFormMercat::NAboutClick);
}

void TFormMercat::ToolButtonAboutClick()
{
    FormAbout->exec();
}
