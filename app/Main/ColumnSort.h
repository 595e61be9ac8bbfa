// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class PlayerTable;

// Reorders the view by the key of a grid column, as its sort kind in GridColumns says: the
// player's number, the column's text by UTF-16 code units, its text read as a whole number, or
// for "СВ" the ability score.
// The order is stable in both directions: players with equal keys keep their order. Every key of
// the view is converted before the view changes, so a text that is no whole number throws
// ConversionError with the view untouched.
void sortView(PlayerTable &table, int column, bool ascending);
