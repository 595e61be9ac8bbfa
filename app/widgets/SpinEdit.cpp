// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/SpinEdit.h"

#include <QRegularExpression>

// Lets a number above the maximum stand while it is typed and later replaces it with the maximum;
// validate(), fixup() and shownValue() all ask pastMaximum() for such a number.
std::optional<qlonglong> SpinEdit::pastMaximum(const QSpinBox *spinEdit, const QString &text)
{
    // Eighteen digits at most, so that the number fits and a pasted text is still refused.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    const QString number = text.trimmed();
    if (!digits.match(number).hasMatch())
        return std::nullopt;
    const qlonglong value = number.toLongLong();
    return value > spinEdit->maximum() ? std::optional(value) : std::nullopt;
}

QValidator::State SpinEdit::validate(QString &text, int &pos) const
{
    const QValidator::State state = QSpinBox::validate(text, pos);
    // An Invalid text is refused as it is typed; Intermediate keeps it, but unaccepted, so fixup()
    // gets it when editing ends.
    if (state == QValidator::Invalid && pastMaximum(this, text))
        return QValidator::Intermediate;
    return state;
}

void SpinEdit::fixup(QString &input) const
{
    if (pastMaximum(this, input))
        input = textFromValue(maximum());
    else
        QSpinBox::fixup(input);
}

int shownValue(const QSpinBox *spinEdit)
{
    if (spinEdit->hasAcceptableInput())
        return spinEdit->value();
    // With a maximum of 99, "150" reads as 99 and an emptied field as the minimum.
    return SpinEdit::pastMaximum(spinEdit, spinEdit->cleanText()) ? spinEdit->maximum()
                                                                  : spinEdit->minimum();
}
