// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/SalaryPriceFilter.h"

#include "Main/PlayerNumber.h"
#include "Main/PlayerTable.h"
#include "table/ParallelPass.h"

void filterSalaryToPrice(PlayerTable &table, int rounds)
{
    Q_ASSERT(rounds >= 0 && rounds <= 10);
    table.FoundIdx.clear();
    filterView(table.ViewIdx, table.FoundIdx, [&table, rounds](int32_t p) {
        const int64_t salary = playerNumber(table, table.ZPArr, GridColumn::ZP, p);
        const int64_t price = playerNumber(table, table.PriceArr, GridColumn::Price, p);
        // S·T < 0.9·P in whole numbers; 64 bits hold 10·S·T for any 32-bit salary.
        return 10 * salary * rounds < 9 * price;
    });
    table.ViewIdx = table.FoundIdx;
}
