// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/Main.h"
#include "Main/PlayerGrid.h"
#include "ui_Main.h"
#include "widgets/ClipboardText.h"

#include <QHeaderView>
#include <QMenu>

void TFormMercat::setupClipboardCopy()
{
    bindCommand(ui->UnicodeDOS2, &TFormMercat::UnicodeDOS2Click);
    bindCommand(ui->N1251Windows2, &TFormMercat::N1251Windows2Click);
    bindCommand(ui->Windows1, &TFormMercat::Windows1Click);

    // The header row belongs to the grid: a right click there opens the same menu.
    QHeaderView *header = grid()->horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint &pos) {
        PopupMenu1->popup(header->viewport()->mapToGlobal(pos));
    });
}

// Both cell commands leave the same Unicode text; programs that ask for OEM text get the
// system's conversion of it.
void TFormMercat::UnicodeDOS2Click()
{
    setClipboardUnicodeText(this, grid()->cellText(grid()->col(), grid()->row()));
}

void TFormMercat::N1251Windows2Click()
{
    setClipboardUnicodeText(this, grid()->cellText(grid()->col(), grid()->row()));
}

void TFormMercat::Windows1Click()
{
    // Every cell is followed by a tab, the last one too, so the row pastes as spreadsheet cells.
    QString row;
    for (int c = 0; c < grid()->colCount(); ++c)
        row += grid()->cellText(c, grid()->row()) + u'\t';
    setClipboardUnicodeText(this, row);
}
