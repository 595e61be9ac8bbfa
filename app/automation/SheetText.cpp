// SPDX-License-Identifier: GPL-3.0-or-later
#include "automation/SheetText.h"

// Puts a grid text into a cell array, prefixing what Excel would otherwise reinterpret.
void appendSheetText(TextArray &array, std::u16string_view text)
{
    if (text.empty() || isWholeNumber(text))
        array.append(text);
    else
        array.append(std::u16string_view(&TextPrefix, 1), text);
}
