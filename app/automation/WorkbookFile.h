// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Errors.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string_view>

// The UTF-8 text of a cell, row and column counted from 1; an empty text leaves the cell empty.
using SheetCellText = std::function<std::string_view(int32_t row, int32_t column)>;

// Writes an .xlsx workbook of one worksheet of rows × columns texts into the open file fd, each
// text as Excel keeps a text put into a cell (SheetText.h).
// The cells are read in row order on the calling thread while other threads compress the rows
// read before them. Throws WorkbookFileError with the reason in words when the file cannot be
// written or a cell does not fit a worksheet; the file then holds no workbook.
void writeWorkbookFile(int fd, int32_t rows, int32_t columns, const SheetCellText &cellText);

// Why the system refused a file operation, in words; empty for a reason not listed.
QString systemReason(int systemError);
