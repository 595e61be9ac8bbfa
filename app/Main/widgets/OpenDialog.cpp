// SPDX-License-Identifier: GPL-3.0-or-later
#include "OpenDialog.h"

#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QScrollBar>
#include <QTreeView>

namespace {

enum Column
{
    NameColumn,
    SizeColumn,
    TypeColumn,
    DateColumn
};

// The texts Qt's file list shows in English or in units a Russian desktop does not use:
// "Folder" as a type, and sizes in MiB.
class RussianFileTexts final : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == TypeColumn && files->isDir(source))
            return QStringLiteral("Папка");
        if (index.column() == SizeColumn && !files->isDir(source))
            return QLocale::system().formattedDataSize(files->size(source), 2,
                                                       QLocale::DataSizeTraditionalFormat);
        return QIdentityProxyModel::data(index, role);
    }
};

// A column wide enough for the widest of these texts and its header.
void widen(QTreeView *view, int column, QStringList samples)
{
    const QFontMetrics metrics = view->fontMetrics();
    samples << view->model()->headerData(column, Qt::Horizontal).toString();
    int width = 0;
    for (const QString &sample : samples)
        width = std::max(width, metrics.horizontalAdvance(sample));
    // Room for the cell's margins, and in the header for the sort arrow.
    width += metrics.horizontalAdvance(QStringLiteral("MMM"));
    view->header()->resizeSection(column, std::max(view->header()->sectionSize(column), width));
}

// Widens the dialog as it is first shown, once its layout has given the list its width, until
// the list shows every column whole with room for its scroll bar.
class WidenOnShow final : public QObject
{
public:
    WidenOnShow(QFileDialog *dialog, QTreeView *view)
        : QObject(dialog)
        , m_view(view)
    {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *dialog = static_cast<QWidget *>(watched);
            const int scrollBar = m_view->verticalScrollBar()->isVisible()
                                      ? 0
                                      : m_view->verticalScrollBar()->sizeHint().width();
            const int missing =
                m_view->header()->length() + scrollBar - m_view->viewport()->width();
            if (missing > 0)
                dialog->resize(dialog->width() + missing, dialog->height());
            dialog->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QTreeView *m_view;
};

} // namespace

void setUpOpenDialog(QFileDialog &dialog)
{
    dialog.setProxyModel(new RussianFileTexts(&dialog));
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!view)
        return;
    const QLocale locale = QLocale::system();
    widen(view, SizeColumn,
          {locale.formattedDataSize(999'990'000, 2, QLocale::DataSizeTraditionalFormat)});
    widen(view, TypeColumn, {QStringLiteral("Текстовый документ"), QStringLiteral("Папка")});
    widen(view, DateColumn,
          {locale.toString(QDateTime(QDate(2026, 12, 28), QTime(23, 58)), QLocale::ShortFormat)});
    view->header()->resizeSection(NameColumn,
                                  std::max(view->header()->sectionSize(NameColumn),
                                           view->fontMetrics().averageCharWidth() * 32));

    dialog.resize(dialog.width(), std::max(dialog.height(), 480));
    new WidenOnShow(&dialog, view);
}

QString chooseMarketListFile(QWidget *parent, const QString &folder)
{
    QFileDialog dialog(parent, QString(), QString(), QStringLiteral("Меркат (*.mkl)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Set after the dialog is made, which takes a folder of its own from Qt's saved state.
    dialog.setDirectory(folder.isEmpty() ? QDir::currentPath() : folder);
    setUpOpenDialog(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}
