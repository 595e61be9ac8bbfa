// SPDX-License-Identifier: GPL-3.0-or-later
#include "Info/Info.h"

#include "Info/CountryTable.h"
#include "ui_Info.h"
#include "widgets/PlainText.h"

#include <QLabel>
#include <QPushButton>

#include <array>

namespace {

constexpr int LabelHeight = 19;

// The second letter of a position code picks the picture of its group, counting from 1.
constexpr QStringView PositionGroups = u"РЗПФ";

// Where the card shows the grid's columns, beside which caption; the position code and the
// country go to hints.
struct CardValue
{
    int gridColumn;
    QLabel *Ui::TFormInfo::*label;
    QLabel *Ui::TFormInfo::*caption;
};

constexpr std::array<CardValue, 11> CardValues = {{
    {0, &Ui::TFormInfo::LabelN, &Ui::TFormInfo::Label1},
    {2, &Ui::TFormInfo::LabelName, &Ui::TFormInfo::Label2},
    {5, &Ui::TFormInfo::LabelClub, &Ui::TFormInfo::Label3},
    {6, &Ui::TFormInfo::LabelAge, &Ui::TFormInfo::Label4},
    {7, &Ui::TFormInfo::LabelTalent, &Ui::TFormInfo::Label5},
    {8, &Ui::TFormInfo::LabelPower, &Ui::TFormInfo::Label6},
    {9, &Ui::TFormInfo::LabelHealth, &Ui::TFormInfo::Label8},
    {10, &Ui::TFormInfo::LabelSV, &Ui::TFormInfo::Label9},
    {11, &Ui::TFormInfo::LabelPrice, &Ui::TFormInfo::Label10},
    {12, &Ui::TFormInfo::LabelZP, &Ui::TFormInfo::Label11},
    {13, &Ui::TFormInfo::LabelTur, &Ui::TFormInfo::Label12},
}};

// What a screen reader calls the two pictures, which have no caption on the card.
constexpr QStringView CountryCaption = u"Страна";
constexpr QStringView PositionCaption = u"Позиция";

// A caption as a screen reader names its value by it: without its colon.
QString captionName(const QLabel *caption)
{
    QString name = caption->text();
    if (name.endsWith(u':'))
        name.chop(1);
    return name;
}

// A picture's hint is its country or position, which a screen reader reads as plain text.
void nameByHint(QLabel *picture, const QString &hint)
{
    picture->setAccessibleName(hint);
    picture->setAccessibleDescription(hint);
}

void setPictureHint(QLabel *picture, const QString &hint)
{
    picture->setToolTip(plainToolTip(hint));
    nameByHint(picture, hint);
}

QFont cardFont(bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")});
    font.setPixelSize(16);
    font.setBold(bold);
    return font;
}

void fitToText(QLabel *label)
{
    label->resize(label->sizeHint().width(), LabelHeight);
}

// A label exposes no text to a screen reader but its name: the name says the caption and the
// value, as the card shows them side by side.
void showValue(Ui::TFormInfo &ui, const CardValue &value, const QString &text)
{
    QLabel *label = ui.*value.label;
    label->setText(text);
    fitToText(label);
    label->setAccessibleName((captionName(ui.*value.caption) + u' ' + text).trimmed());
}

} // namespace

TFormInfo::TFormInfo(QWidget *parent)
    : FixedDialog(parent)
    , ui(std::make_unique<Ui::TFormInfo>())
    , ImageListFlag(QStringLiteral(":/flags/flags-62x42.png"), QSize(62, 42))
    , ImageListPlayer(QStringLiteral(":/pictures/players-62.png"), QSize(62, 62))
{
    ui->setupUi(this);
    setFixedSize(330, 398);

    const QList<QLabel *> captions = {ui->Label1, ui->Label2,  ui->Label3,  ui->Label4,
                                      ui->Label5, ui->Label6,  ui->Label7,  ui->Label8,
                                      ui->Label9, ui->Label10, ui->Label11, ui->Label12};
    for (QLabel *caption : captions) {
        caption->setFont(cardFont(true));
        fitToText(caption);
    }
    ui->LabelF->setFont(cardFont(false));
    for (const CardValue &value : CardValues) {
        QLabel *label = ui.get()->*value.label;
        label->setFont(cardFont(false));
        // Cells hold text from the market list, shown as it stands.
        label->setTextFormat(Qt::PlainText);
        showValue(*ui, value, QString());
    }

    m_positionHint = ui->ImagePlayer->toolTip();
    m_countryHint = ui->ImageFlag->toolTip();
    nameByHint(ui->ImagePlayer, m_positionHint);
    nameByHint(ui->ImageFlag, m_countryHint);

    connect(ui->OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

TFormInfo::~TFormInfo() = default;

void TFormInfo::setCell(int gridColumn, const QString &text)
{
    if (gridColumn == 1) {
        m_positionHint = text;
        setPictureHint(ui->ImagePlayer, text);
    } else if (gridColumn == 4) {
        m_countryHint = text;
        setPictureHint(ui->ImageFlag, text);
    } else {
        for (const CardValue &value : CardValues) {
            if (value.gridColumn == gridColumn)
                showValue(*ui, value, text);
        }
    }
}

void TFormInfo::showEvent(QShowEvent *event)
{
    FixedDialog::showEvent(event);
    FormShow();
    // A screen reader reads a dialog's description when it opens, and of its labels only those of
    // three words or more: the card's are one or two.
    setAccessibleDescription(contentsText());
}

QString TFormInfo::contentsText() const
{
    // The name first, as the card's heading, then the pictures and the values as they stand.
    const auto item = [](QStringView caption, const QString &value) {
        return caption.toString() + QStringLiteral(": ") + value;
    };
    QStringList items = {item(captionName(ui->Label2), ui->LabelName->text()),
                         item(CountryCaption, m_countryHint),
                         item(PositionCaption, m_positionHint)};
    for (const CardValue &value : CardValues) {
        if (value.label != &Ui::TFormInfo::LabelName)
            items << item(captionName(ui.get()->*value.caption), (ui.get()->*value.label)->text());
    }
    return items.join(QStringLiteral(", "));
}

void TFormInfo::FormShow()
{
    ui->ImageFlag->setPixmap(ImageListFlag.picture(FlagIndex(m_countryHint)));

    const QString position = m_positionHint;
    if (position.isEmpty()) {
        ui->ImagePlayer->setPixmap(ImageListPlayer.picture(0));
        return;
    }
    // A code without a known second letter keeps the picture the card showed last time.
    const qsizetype group = position.size() > 1 ? PositionGroups.indexOf(position[1]) : -1;
    if (group >= 0)
        ui->ImagePlayer->setPixmap(ImageListPlayer.picture(int(group) + 1));
}
