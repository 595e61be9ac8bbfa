// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QUrl;

// File names as the system gives them and as the user reads them. On Linux a name keeps the
// bytes of every encoding (FileNameBytes.h); on Windows it is the system's own UTF-16. One
// source file per platform.

// The path of a dropped local file, as the system names it; empty for none.
QString localFilePath(const QUrl &url);

// The name as the user reads it: on Linux the bytes that are not UTF-8 decoded as
// Windows-1251, in which the game's own files are named.
QString shownFileName(const QString &name);
