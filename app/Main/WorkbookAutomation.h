#pragma once

#include "Automation.h"

#include <QString>

#include <memory>

// The desktop's program for workbook files; tests stand in for it.
class SpreadsheetProgram
{
public:
    virtual ~SpreadsheetProgram() = default;

    virtual bool isRegistered() = 0;
    // Hands the file to the program; false when the program could not be started.
    virtual bool open(const QString &path) = 0;
};

// The program the desktop has registered for .xlsx files, asked and started through xdg-utils.
class DesktopSpreadsheetProgram final : public SpreadsheetProgram
{
public:
    bool isRegistered() override;
    bool open(const QString &path) override;
};

// Answers "Excel.Application" with an object model of our own: it keeps what Excel would be
// given and, once made visible, writes each new workbook as an .xlsx file in the temporary
// folder and opens it with the spreadsheet program.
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
