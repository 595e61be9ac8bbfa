// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "automation/WorkbookAutomation.h"

// Stands in for the desktop's spreadsheet program: keeps the path of the workbook it is given.
struct StandInProgram final : SpreadsheetProgram
{
    QString opened;

    bool isRegistered() override { return true; }
    bool open(const QString &path, std::function<void()>) override
    {
        opened = path;
        return true;
    }
};
