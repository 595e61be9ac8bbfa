// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SystemErrorText.h"

#include <cerrno>

// Turns an errno value into a short phrase through a single switch that keeps no state. The number
// comes in as an argument, so a caller must take errno before another library call can overwrite
// it.
QString systemErrorText(int errorNumber)
{
    switch (errorNumber) {
    case EACCES:
        return QStringLiteral("нет прав доступа");
    case EPERM:
        return QStringLiteral("операция не разрешена");
    case ENOENT:
        return QStringLiteral("нет такого файла или папки");
    case ENOTDIR:
        return QStringLiteral("часть пути не является папкой");
    case EISDIR:
        return QStringLiteral("это папка, а не файл");
    case EROFS:
        return QStringLiteral("файловая система доступна только для чтения");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинное имя файла");
    case ELOOP:
        return QStringLiteral("слишком много уровней символических ссылок");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода");
    case ENOSPC:
        return QStringLiteral("нет места на диске");
#ifdef EDQUOT
    // Not every platform defines this macro, hence the guard; without it the case would not
    // compile there.
    case EDQUOT:
        return QStringLiteral("превышена дисковая квота");
#endif
    case EFBIG:
        return QStringLiteral("файл превысил допустимый размер");
    case EOVERFLOW:
        return QStringLiteral("файл слишком велик для этой системы");
    case EMFILE:
        return QStringLiteral("программа открыла слишком много файлов");
    case ENFILE:
        return QStringLiteral("в системе открыто слишком много файлов");
    case ENOMEM:
        return QStringLiteral("недостаточно памяти");
    // Two codes share one text here, so the caller cannot tell them apart from the result.
    case ENXIO:
    case ENODEV:
        return QStringLiteral("нет такого устройства");
    case ETXTBSY:
    case EBUSY:
        return QStringLiteral("файл занят");
    case EEXIST:
        return QStringLiteral("файл уже существует");
    case EXDEV:
        return QStringLiteral("файл нельзя перенести на другой диск");
    // On Linux EWOULDBLOCK has the same value, so it gets this text too, and a case of its own
    // would be a duplicate label.
    case EAGAIN:
        return QStringLiteral("ресурс временно недоступен");
    case EINTR:
        return QStringLiteral("операция прервана");
    case EINVAL:
        return QStringLiteral("недопустимый аргумент");
    case EPIPE:
        return QStringLiteral("канал закрыт");
    case ETIMEDOUT:
        return QStringLiteral("время ожидания истекло");
#ifdef ESTALE
    case ESTALE:
        return QStringLiteral("файл на сетевом диске больше недоступен");
#endif
    default:
        // Both strings go into one arg call, which fills %1 and %2 in a single pass: a percent
        // sign inside the system's text is not taken for a placeholder.
        return QStringLiteral("системная ошибка %1 (%2)")
            .arg(QString::number(errorNumber), qt_error_string(errorNumber));
    }
}
