// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileName.h"
#include "platform/FileNameBytes.h"
#include "platform/Windows1251.h"

#include <QStringDecoder>
#include <QUrl>

QString localFilePath(const QUrl &url)
{
    if (!url.isLocalFile())
        return QString();
    // A folder shared by another machine is reached as Qt names it.
    if (!url.host().isEmpty())
        return url.toLocalFile();
    // QUrl decodes the path's bytes as UTF-8, which would lose those of any other encoding.
    const QByteArray bytes =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    return QString::fromStdString(FileNameBytes::kept(bytes.toStdString()));
}

QString shownFileName(const QString &name)
{
    QString shown;
    shown.reserve(name.size());
    for (qsizetype i = 0; i < name.size();) {
        if (!FileNameBytes::standsForByte(name.at(i).unicode())) {
            shown += name.at(i++);
            continue;
        }
        QByteArray bytes;
        for (; i < name.size() && FileNameBytes::standsForByte(name.at(i).unicode()); ++i)
            bytes += FileNameBytes::byteOf(name.at(i).unicode());
        // A name that itself holds such characters is UTF-8 still.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = utf8(bytes);
        shown += utf8.hasError() ? Windows1251::decode(bytes) : decoded;
    }
    return shown;
}
