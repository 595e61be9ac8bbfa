// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QFileDialog;
class QString;
class QWidget;

// The dialog F3 opens for a market list. Where the desktop offers a dialog of its own (the xdg
// portal, a platform theme, Windows) that one shows; Qt's own is set up to read as a Russian
// desktop's: Russian sizes and type names, and columns wide enough for a date, a size, a type.
// It opens in this folder, or in the working folder when that is empty.
QString chooseMarketListFile(QWidget *parent, const QString &folder);
void setUpOpenDialog(QFileDialog &dialog);
