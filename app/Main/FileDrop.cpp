// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/Main.h"
#include "platform/FileName.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace {

// The market list a drop would open: the first dropped item, when it is a local file.
QString droppedMarketList(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return QString();
    const QString path = localFilePath(data->urls().constFirst());
    // No file's name holds a zero: the system would open the file named by the part before it.
    if (path.isEmpty() || path.contains(QChar(0)) || QFileInfo(path).isDir())
        return QString();
    return path;
}

} // namespace

void TFormMercat::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedMarketList(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TFormMercat::dragMoveEvent(QDragMoveEvent *event)
{
    if (!droppedMarketList(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TFormMercat::dropEvent(QDropEvent *event)
{
    const QString path = droppedMarketList(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // The file manager waits for the drop to end: read the list, and report its errors, after.
    QMetaObject::invokeMethod(
        this, [this, path] { runCommand([this, path] { openMarketList(path); }); },
        Qt::QueuedConnection);
}
