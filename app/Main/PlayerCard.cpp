// SPDX-License-Identifier: GPL-3.0-or-later
#include "Info/Info.h"
#include "Main/Main.h"
#include "Main/PlayerGrid.h"

void TFormMercat::StringGrid1DblClick()
{
    // The last press on the grid decides: on the header row it was meant for the sort.
    if (m_table.MouseRow == 0) {
        ToolButtonSortClick();
        return;
    }
    const PlayerGrid *grid = this->grid();
    const int r = grid->row();
    for (int c = 0; c < grid->colCount(); ++c)
        FormInfo->setCell(c, grid->cellText(c, r));
    FormInfo->exec();
}

void TFormMercat::StringGrid1KeyPress(QChar &Key)
{
    if (Key == u'\r')
        StringGrid1DblClick();
}
