// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Automation.h"

#include <QString>

#include <memory>
#include <vector>

class QProcess;

// The desktop's program for workbook files; tests stand in for it.
class SpreadsheetProgram
{
public:
    virtual ~SpreadsheetProgram() = default;

    // Throws AutomationError when the desktop does not answer.
    virtual bool isRegistered() = 0;
    // Hands the file to the program; gives why not when it could not, else an empty text.
    virtual QString open(const QString &path) = 0;
};

// The program the desktop has registered for .xlsx files, asked and started through xdg-utils.
class DesktopSpreadsheetProgram final : public SpreadsheetProgram
{
public:
    // How long xdg-mime may take to answer which program opens workbooks.
    explicit DesktopSpreadsheetProgram(int answerMilliseconds = 10000);
    ~DesktopSpreadsheetProgram() override;

    bool isRegistered() override;
    QString open(const QString &path) override;

    // How long xdg-open is given to fail before the workbook counts as shown.
    static constexpr int OpeningMilliseconds = 2000;

private:
    int m_answerMilliseconds;
    // The xdg-open still running, each showing a workbook.
    std::vector<std::unique_ptr<QProcess>> m_opening;
};

// Answers "Excel.Application" with an object model of our own: it writes each workbook as an
// .xlsx file in the temporary folder as its cells are put, and opens it with the spreadsheet
// program once made visible.
class WorkbookAutomation final : public AutomationBackend
{
public:
    explicit WorkbookAutomation(std::unique_ptr<SpreadsheetProgram> program =
                                    std::make_unique<DesktopSpreadsheetProgram>());

    bool isInstalled(std::u16string_view progId) override;
    std::unique_ptr<AutomationObject> create(std::u16string_view progId) override;

private:
    std::shared_ptr<SpreadsheetProgram> m_program;
};
