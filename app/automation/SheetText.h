// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a grid text becomes in a worksheet. Excel reads a text put into a range as if it were
// typed, so that "=1+1" becomes a formula, "007" the number 7 and "01.02" a date; which texts it
// changes depends on its locale and settings, so every text but a plain whole number goes with
// the apostrophe prefix that Excel hides and that keeps the text as it is.

#include "automation/Automation.h"

#include <string_view>

// The most UTF-16 units a worksheet cell holds.
inline constexpr std::size_t MostCellUnits = 32767;

// The prefix that makes Excel keep a typed text as text; it is not part of the cell's value.
inline constexpr char16_t TextPrefix = u'\'';

// True for a whole number as numbers are written: an optional minus, then 1 to 15 digits with no
// leading zero ("0" itself, not "-0" or "007"). A spreadsheet holds it as a number that shows
// the same digits; 15 digits is as far as its numbers are exact.
template <typename Char> constexpr bool isWholeNumber(std::basic_string_view<Char> text)
{
    const bool negative = !text.empty() && text.front() == Char('-');
    const std::basic_string_view<Char> digits = negative ? text.substr(1) : text;
    if (digits.empty() || digits.size() > 15)
        return false;
    if (digits.front() == Char('0') && (digits.size() > 1 || negative))
        return false;
    for (const Char c : digits) {
        if (c < Char('0') || c > Char('9'))
            return false;
    }
    return true;
}

// Appends text to the array as a cell of the sheet: a whole number as it stands, so that the
// spreadsheet makes it a number, an empty text as an empty cell, any other text after the prefix.
void appendSheetText(TextArray &array, std::u16string_view text);
