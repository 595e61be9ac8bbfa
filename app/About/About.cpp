// SPDX-License-Identifier: GPL-3.0-or-later
#include "About/About.h"

#include "About/AboutSettings.h"
#include "ui_About.h"
#include "widgets/ImageList.h"
#include "widgets/LinkLabel.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace {

constexpr int LabelHeight = 14;

void fitToText(QLabel *label)
{
    label->resize(label->sizeHint().width(), LabelHeight);
}

// The system picks the mail program or the browser; a link it cannot open is not reported.
void openLink(const char16_t *target)
{
    QDesktopServices::openUrl(QUrl(QString::fromUtf16(target)));
}

} // namespace

TFormAbout::TFormAbout(QWidget *parent)
    : FixedDialog(parent)
    , ui(std::make_unique<Ui::TFormAbout>())
{
    ui->setupUi(this);
    setFixedSize(309, 190);

    ui->Version->setText(QString::fromUtf16(AboutSettings::VersionText));
    ui->Label2->setText(QString::fromUtf16(AboutSettings::AuthorName));
    ui->Comments->setText(QString::fromUtf16(AboutSettings::AuthorEmail));
    QPixmap programIcon =
        ImageList(QStringLiteral(":/pictures/program-48.png"), QSize(48, 48)).picture(0);
    const qreal ratio = programIcon.devicePixelRatio();
    programIcon = programIcon.scaled(ui->ProgramIcon->size() * ratio, Qt::KeepAspectRatio,
                                     Qt::SmoothTransformation);
    programIcon.setDevicePixelRatio(ratio);
    ui->ProgramIcon->setPixmap(programIcon);

    // The window's font is wider than the one the layout was drawn for: labels take the width
    // of their text, and the game's name follows the description as the end of its phrase.
    for (QLabel *label :
         std::initializer_list<QLabel *>{ui->ProductName, ui->Label3, ui->Version, ui->LabelAuthor,
                                         ui->Label2, ui->Label1, ui->Comments})
        fitToText(label);
    ui->Label3->move(ui->ProductName->geometry().right() + 1 +
                         fontMetrics().horizontalAdvance(QLatin1Char(' ')),
                     ui->ProductName->y());

    for (LinkLabel *link : {ui->Label3, ui->Label2, ui->Comments}) {
        QPalette colours = link->palette();
        colours.setColor(QPalette::WindowText, colours.color(QPalette::Highlight));
        link->setPalette(colours);
    }
    QPalette background = ui->Comments->palette();
    background.setColor(QPalette::Window, background.color(QPalette::Button));
    ui->Comments->setPalette(background);
    connect(ui->Comments, &LinkLabel::clicked, this, &TFormAbout::CommentsClick);
    connect(ui->Label3, &LinkLabel::clicked, this, &TFormAbout::Label3Click);
    connect(ui->Label2, &LinkLabel::clicked, this, &TFormAbout::Label2Click);

    // A screen reader reads a dialog's description when it opens, and of its labels only those of
    // three words or more: the window's texts in the order they are read.
    setAccessibleDescription(QStringList{ui->ProductName->text() + u' ' + ui->Label3->text(),
                                         ui->Version->text(),
                                         ui->LabelAuthor->text() + u' ' + ui->Label2->text(),
                                         ui->Label1->text() + u' ' + ui->Comments->text()}
                                 .join(QStringLiteral(", ")));

    connect(ui->OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

TFormAbout::~TFormAbout() = default;

void TFormAbout::CommentsClick()
{
    openLink(AboutSettings::MailLink);
}

void TFormAbout::Label3Click()
{
    openLink(AboutSettings::SiteUrl);
}

void TFormAbout::Label2Click()
{
    openLink(AboutSettings::ProfileUrl);
}
