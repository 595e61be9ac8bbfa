// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSpinBox>

#include <optional>

// A spin edit as the game's home platform has it: digits typed past its maximum are kept while
// the field has the focus, and the number then reads, and once left shows, as the maximum.
class SpinEdit final : public QSpinBox
{
    Q_OBJECT

public:
    using QSpinBox::QSpinBox;

    // The whole number the text holds beyond the maximum, if it holds one.
    static std::optional<qlonglong> pastMaximum(const QSpinBox *spinEdit, const QString &text);

protected:
    QValidator::State validate(QString &text, int &pos) const override;
    void fixup(QString &input) const override;
};

// The whole number a spin edit shows. While its text is not one (an emptied field, say) the
// spin edit still holds its last value; the text counts, as its minimum, or as its maximum
// where it is a number past that.
int shownValue(const QSpinBox *spinEdit);
