// SPDX-License-Identifier: GPL-3.0-or-later
#include "Info/Info.h"

#include "Info/CountryTable.h"
#include "Main/GridColumns.h"
#include "ui_Info.h"
#include "widgets/PlainText.h"

#include <QLabel>
#include <QPushButton>

#include <array>

namespace {

constexpr int LabelHeight = 19;

// The second letter of a position code picks the picture of its group, counting from 1.
constexpr QStringView PositionGroups = u"РЗПФ";

// Where the card shows the grid's columns; the position code and the country go to hints.
struct CardValue
{
    GridColumn column;
    QLabel *Ui::TFormInfo::*label;
};

constexpr std::array<CardValue, 11> CardValues = {{
    {GridColumn::Number, &Ui::TFormInfo::LabelN},
    {GridColumn::Name, &Ui::TFormInfo::LabelName},
    {GridColumn::Club, &Ui::TFormInfo::LabelClub},
    {GridColumn::Age, &Ui::TFormInfo::LabelAge},
    {GridColumn::Talent, &Ui::TFormInfo::LabelTalent},
    {GridColumn::Power, &Ui::TFormInfo::LabelPower},
    {GridColumn::Health, &Ui::TFormInfo::LabelHealth},
    {GridColumn::SV, &Ui::TFormInfo::LabelSV},
    {GridColumn::Price, &Ui::TFormInfo::LabelPrice},
    {GridColumn::ZP, &Ui::TFormInfo::LabelZP},
    {GridColumn::Tur, &Ui::TFormInfo::LabelTur},
}};

QFont cardFont(bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")});
    font.setPixelSize(16);
    font.setBold(bold);
    return font;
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
        fitToText(label);
    }

    m_positionHint = ui->ImagePlayer->toolTip();
    m_countryHint = ui->ImageFlag->toolTip();

    connect(ui->OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

TFormInfo::~TFormInfo() = default;

QLabel *TFormInfo::valueLabel(GridColumn column) const
{
    for (const CardValue &value : CardValues) {
        if (value.column == column)
            return ui.get()->*value.label;
    }
    return nullptr;
}

void TFormInfo::fitToText(QLabel *label) const
{
    label->resize(label->sizeHint().width(), LabelHeight);
}

void TFormInfo::setCell(int gridColumn, const QString &text)
{
    const GridColumn column = GridColumn(gridColumn);
    if (column == GridColumn::Pos) {
        m_positionHint = text;
        ui->ImagePlayer->setToolTip(plainToolTip(text));
    } else if (column == GridColumn::Country) {
        m_countryHint = text;
        ui->ImageFlag->setToolTip(plainToolTip(text));
    } else if (QLabel *value = valueLabel(column)) {
        value->setText(text);
        fitToText(value);
    }
}

void TFormInfo::showEvent(QShowEvent *event)
{
    FixedDialog::showEvent(event);
    FormShow();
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
