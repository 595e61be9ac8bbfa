// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/OpenDialog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QScrollBar>
#include <QSettings>
#include <QTreeView>

#include <array>
#include <cmath>

namespace {

enum Column
{
    NameColumn,
    SizeColumn,
    TypeColumn,
    DateColumn
};

// A file's size as a Russian desktop writes it: "159 байт", "2 КБ", "9,98 МБ". Qt's list takes
// its units from its locale data, which has "байты" after any number and "кБ"; the words come
// from our translation, which agrees them with the number.
QString fileSizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QCoreApplication::translate("OpenDialog", "%Ln byte(s)", nullptr, int(bytes));
    const std::array<const char *, 4> units = {"%1 KB", "%1 MB", "%1 GB", "%1 TB"};
    double size = double(bytes) / 1024;
    size_t unit = 0;
    while (size >= 1024 && unit + 1 < units.size()) {
        size /= 1024;
        ++unit;
    }
    // Two decimals at most, and none that are zero.
    const double rounded = std::round(size * 100) / 100;
    return QCoreApplication::translate("OpenDialog", units[unit])
        .arg(QLocale::system().toString(rounded, 'f', QLocale::FloatingPointShortest));
}

// Sizes in the file list as fileSizeText writes them.
class RussianFileSizes final : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid() || index.column() != SizeColumn)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (files->isDir(source))
            return QIdentityProxyModel::data(index, role);
        return fileSizeText(files->size(source));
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

// Qt's file dialogs share their folders, history and view among all the user's Qt programs and
// save them as a dialog goes. Where that store cannot be turned away (the registry on Windows),
// it is put back as it was, so the program leaves no state of its own there.
class QtDialogStateKept final
{
public:
    QtDialogStateKept()
    {
        QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
        settings.beginGroup(QStringLiteral("FileDialog"));
        for (const QString &key : settings.allKeys())
            m_values.insert(key, settings.value(key));
    }
    ~QtDialogStateKept()
    {
        QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
        if (m_values.isEmpty()) {
            if (settings.childGroups().contains(QStringLiteral("FileDialog")))
                settings.remove(QStringLiteral("FileDialog"));
            return;
        }
        settings.beginGroup(QStringLiteral("FileDialog"));
        for (const QString &key : settings.allKeys()) {
            if (!m_values.contains(key))
                settings.remove(key);
        }
        for (auto value = m_values.cbegin(); value != m_values.cend(); ++value) {
            if (settings.value(value.key()) != value.value())
                settings.setValue(value.key(), value.value());
        }
    }
    QtDialogStateKept(const QtDialogStateKept &) = delete;
    QtDialogStateKept &operator=(const QtDialogStateKept &) = delete;

private:
    QVariantMap m_values;
};

} // namespace

void setUpOpenDialog(QFileDialog &dialog)
{
    dialog.setProxyModel(new RussianFileSizes(&dialog));
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!view)
        return;
    const QLocale locale = QLocale::system();
    widen(view, SizeColumn, {fileSizeText(1'073'000'000)});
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
    const QtDialogStateKept qtState;
    QFileDialog dialog(parent, QString(), QString(), QStringLiteral("Меркат (*.mkl)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Set after the dialog is made, which takes a folder of its own from Qt's saved state.
    dialog.setDirectory(folder.isEmpty() ? QDir::currentPath() : folder);
    setUpOpenDialog(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}
