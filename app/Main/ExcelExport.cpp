// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/ExcelExportCalls.h"
#include "Main/Main.h"
#include "Main/PlayerGrid.h"
#include "ui_Main.h"
#include "widgets/PlainText.h"
#include "widgets/ProgressPanel.h"

#include <QLocale>
#include <QMessageBox>

bool TFormMercat::IsOLEObjectInstalled(const QString &Name)
{
    if (!automation)
        automation = systemAutomation();
    return automation->isInstalled(Name.toStdU16String());
}

void TFormMercat::ToolButtonExcelClick()
{
    if (!IsOLEObjectInstalled(QString::fromUtf16(ExcelApplication))) {
        QMessageBox box(QMessageBox::NoIcon, windowTitle(), QStringLiteral("Excel не установлен."),
                        QMessageBox::Ok, this);
        box.exec();
        return;
    }
    // Refused before the progress text, which the automation's own failures leave standing.
    checkFitsWorksheet(m_table.ViewIdx.size());
    ProgressPanel panel(m_panels[0], exportProgressMilliseconds);
    panel.start(QStringLiteral("Экспорт ..."));

    // A program that cannot open the workbook may say so only after the command has ended.
    automation->reportLateFailures(
        [this](const AutomationError &error) { showErrorMessage(this, error.text()); });
    const PlayerGrid *grid = ui->StringGrid1;
    // The players read so far, repainted now and then: painting costs more than a window of
    // rows. The digits are grouped as Russian groups them, with no-break spaces.
    const auto progress = [&panel](int32_t players, int32_t all) {
        panel.showIfDue([players, all] {
            const QLocale russian(QLocale::Russian, QLocale::Russia);
            return QStringLiteral("%1 из %2").arg(russian.toString(players), russian.toString(all));
        });
    };
    exportToExcel(
        *automation, int32_t(m_table.ViewIdx.size() + 1), grid->colCount(),
        [grid](int column, int row) { return grid->cellText(column, row); }, progress,
        [this] { setProgress(QString()); });
}
