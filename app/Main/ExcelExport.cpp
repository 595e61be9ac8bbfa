// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExcelExportCalls.h"
#include "Main.h"
#include "PlayerGrid.h"
#include "ProgressPanel.h"
#include "ui_Main.h"

#include <QMessageBox>

bool TFormMercat::IsOLEObjectInstalled(const QString &Name)
{
    if (!automation)
        automation = systemAutomation();
    return automation->isInstalled(Name.toStdU16String());
}

void TFormMercat::ToolButtonExcelClick()
{
    checkFitsWorksheet(m_table.ViewIdx.size());
    if (!IsOLEObjectInstalled(QString::fromUtf16(ExcelApplication))) {
        QMessageBox box(QMessageBox::NoIcon, windowTitle(), QStringLiteral("Excel не установлен."),
                        QMessageBox::Ok, this);
        box.exec();
        return;
    }
    ProgressPanel panel(m_panels[0], exportProgressMilliseconds);
    panel.start(QStringLiteral("Экспорт ..."));

    const PlayerGrid *grid = ui->StringGrid1;
    // The rows read so far, repainted now and then: painting costs more than a window of rows.
    const auto progress = [&panel](int32_t row, int32_t rows) {
        panel.showIfDue(
            [row, rows] { return QStringLiteral("строка %1 из %2").arg(row).arg(rows); });
    };
    exportToExcel(
        *automation, int32_t(m_table.ViewIdx.size() + 1), grid->colCount(),
        [grid](int column, int row) { return grid->cellText(column, row); }, progress,
        [this] { setProgress(QString()); });
}
