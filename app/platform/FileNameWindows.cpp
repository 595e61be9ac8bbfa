// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileName.h"

#include <QUrl>

// Needs no byte conversion: the stored name and the shown one are identical.
QString localFilePath(const QUrl &url)
{
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

QString shownFileName(const QString &name)
{
    return name;
}
