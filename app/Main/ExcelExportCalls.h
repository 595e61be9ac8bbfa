// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "automation/Automation.h"

#include <QString>

#include <functional>

// The rows of a worksheet, the header row included.
inline constexpr int32_t WorksheetRows = 1048576;

// Refuses, with an Error, a view of more players than a worksheet holds below its header.
void checkFitsWorksheet(qsizetype players);

// The players read from the grid so far, and all the players below the header row.
using ExportProgress = std::function<void(int32_t playersRead, int32_t players)>;

// The grid's rows × columns texts as a streamed array of sheet texts (SheetText.h): read from
// cellText(column, row), counted from 0, a window of rows (or of bytes) at a time, telling
// progress after each window. A text longer than a cell holds throws an Error that names the player
// and the column.
TextArray streamedGridTexts(int32_t rows, int32_t columns,
                            const std::function<QString(int column, int row)> &cellText,
                            const ExportProgress &progress);

// Hands rows × columns texts to a new Excel workbook in twelve late-bound calls, all of them
// in one bulk "Value" put, and makes Excel visible. cellText(column, row) counts from 0; the
// put reads the texts as the workbook takes them in, telling progress after each window of
// rows; beforeShowing runs just before Excel becomes visible. Every reference taken is
// released when the function returns or throws. More rows than a worksheet holds are refused
// before anything is started.
void exportToExcel(AutomationBackend &automation, int32_t rows, int32_t columns,
                   const std::function<QString(int column, int row)> &cellText,
                   const ExportProgress &progress, const std::function<void()> &beforeShowing);
