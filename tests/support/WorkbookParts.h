// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <unzip.h>

// A part of a workbook file as it was written, or an empty array when it is missing. Reading it
// to its end checks its CRC, so that a damaged archive gives nothing either.
inline QByteArray workbookPart(const QString &path, const char *name)
{
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip)
        return {};
    QByteArray bytes;
    if (unzLocateFile(zip, name, 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buffer[65536];
        int read = 0;
        while ((read = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, read);
        if (unzCloseCurrentFile(zip) != UNZ_OK || read < 0)
            bytes.clear();
    }
    unzClose(zip);
    return bytes;
}

// The worksheet's rows, the XML between <sheetData> and </sheetData>.
inline QByteArray sheetRows(const QString &path)
{
    const QByteArray sheet = workbookPart(path, "xl/worksheets/sheet1.xml");
    const qsizetype begin = sheet.indexOf("<sheetData>");
    const qsizetype end = sheet.indexOf("</sheetData>");
    if (begin < 0 || end < begin)
        return {};
    return sheet.mid(begin + 11, end - begin - 11);
}
