// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/FixedDialog.h"
#include "widgets/ImageList.h"

#include <memory>

namespace Ui {
class TFormInfo;
}

// The player card: the values of one grid row with a large flag and a picture of the player's
// position group. Made once at start and shown modally for each player.
class TFormInfo final : public FixedDialog
{
    Q_OBJECT

public:
    explicit TFormInfo(QWidget *parent = nullptr);
    ~TFormInfo() override;

    // Puts the text of a grid column where the card shows it: in a value label, or in the hint
    // of the position picture (column 1) or of the flag (column 4); column 3 has no place here.
    void setCell(int gridColumn, const QString &text);
    // The card's captions and values, name first, as one text a screen reader reads.
    QString contentsText() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();

    std::unique_ptr<Ui::TFormInfo> ui;
    ImageList ImageListFlag;
    ImageList ImageListPlayer;
    // The hints' texts as the grid gave them; the tooltips hold them escaped.
    QString m_positionHint;
    QString m_countryHint;
};
