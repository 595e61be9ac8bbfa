#pragma once

#include "Automation.h"

#include <QString>

#include <functional>

// Hands rows × columns texts to a new Excel workbook in twelve late-bound calls, all of them
// in one bulk "Value" put, and makes Excel visible. cellText(column, row) counts from 0;
// beforeShowing runs just before Excel becomes visible. Every reference taken is released
// when the function returns or throws.
void exportToExcel(AutomationBackend &automation, int32_t rows, int32_t columns,
                   const std::function<QString(int column, int row)> &cellText,
                   const std::function<void()> &beforeShowing);
