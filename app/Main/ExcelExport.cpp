#include "ExcelExportCalls.h"
#include "Main.h"
#include "PlayerGrid.h"
#include "ui_Main.h"

#include <QElapsedTimer>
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
    setProgress(QStringLiteral("Экспорт ..."));

    const PlayerGrid *grid = ui->StringGrid1;
    // The rows read so far, repainted now and then: painting costs more than a window of rows.
    QElapsedTimer shown;
    shown.start();
    const auto progress = [this, shown](int32_t row, int32_t rows) mutable {
        if (shown.elapsed() < exportProgressMilliseconds)
            return;
        shown.restart();
        setProgress(QStringLiteral("Экспорт ... строка %1 из %2").arg(row).arg(rows));
    };
    exportToExcel(
        *automation, int32_t(m_table.ViewIdx.size() + 1), grid->colCount(),
        [grid](int column, int row) { return grid->cellText(column, row); }, progress,
        [this] { setProgress(QString()); });
}
