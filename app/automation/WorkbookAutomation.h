// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "automation/Automation.h"

#include <QString>

#include <functional>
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
    // Hands the file to the program without waiting on it; false when that failed at once. A
    // failure that shows a moment later calls failedLater.
    virtual bool open(const QString &path, std::function<void()> failedLater) = 0;
};

// The program the desktop has registered for .xlsx files, asked and started through xdg-utils.
class DesktopSpreadsheetProgram final : public SpreadsheetProgram
{
public:
    // How long xdg-mime may take to answer which program opens workbooks.
    explicit DesktopSpreadsheetProgram(int answerMilliseconds = 10000);
    ~DesktopSpreadsheetProgram() override;

    bool isRegistered() override;
    bool open(const QString &path, std::function<void()> failedLater) override;

    // How long xdg-open is watched for a failure; after that the workbook counts as shown.
    static constexpr int OpeningMilliseconds = 2000;

private:
    int m_answerMilliseconds;
    // The watches still running, each over an xdg-open that goes on without it.
    std::vector<std::unique_ptr<QProcess>> m_watches;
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
    void reportLateFailures(LateFailure report) override;

    // Runs with the path that a finished workbook is about to take, before it takes it, in the
    // workbooks created from then on: a test holds an export there.
    using BeforeNaming = std::function<void(const QString &path)>;
    void setBeforeNaming(BeforeNaming hook);

private:
    std::shared_ptr<SpreadsheetProgram> m_program;
    std::shared_ptr<LateFailure> m_lateFailure = std::make_shared<LateFailure>();
    BeforeNaming m_beforeNaming;
};
