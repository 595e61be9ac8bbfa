// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/FixedDialog.h"

#include <memory>

namespace Ui {
class TFormAbout;
}

// The About window: the program's description and version, its author, and three links that
// the system hands to the mail program or the web browser.
class TFormAbout final : public FixedDialog
{
    Q_OBJECT

public:
    explicit TFormAbout(QWidget *parent = nullptr);
    ~TFormAbout() override;

    void CommentsClick();
    void Label3Click();
    void Label2Click();

private:
    std::unique_ptr<Ui::TFormAbout> ui;
};
