// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class PlayerTable;

// Keeps the players of the view whose salary over the given number of rounds (0 to 10) stays
// below nine tenths of their price, in view order. A salary or price that is no whole number
// throws ConversionError, leaving the view as it was and FoundIdx with the players kept so far.
void filterSalaryToPrice(PlayerTable &table, int rounds);
