// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/InputFile.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace InputFile {

// Win32's reasons as errno values, so that the reader keeps one error number on every system.
static int errnoFromWin32(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
        return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EBUSY;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
        return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    default:
        return EIO;
    }
}

// A path of 260 characters or more opens only in its "\\?\" form on a Windows whose long paths
// are not switched on, which is the default.
static std::wstring longPathForm(const std::filesystem::path &path)
{
    const std::wstring given = path.native();
    const DWORD length = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return given;
    std::wstring full(length, L'\0');
    full.resize(GetFullPathNameW(given.c_str(), length, full.data(), nullptr));
    if (full.size() < MAX_PATH || full.starts_with(LR"(\\?\)"))
        return full;
    if (full.starts_with(LR"(\\)"))
        return LR"(\\?\UNC\)" + full.substr(2);
    return LR"(\\?\)" + full;
}

// Windows has no FIFOs in the file system: opening never waits for a writer. Another program
// may go on writing the list while it is read, as the game's own client does.
int open(const std::filesystem::path &path)
{
    const std::wstring name = longPathForm(path);
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        const DWORD attributes = GetFileAttributesW(name.c_str());
        const bool folder =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        errno = folder ? EISDIR : errnoFromWin32(error);
        return -1;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (descriptor < 0)
        CloseHandle(file);
    return descriptor;
}

bool waitForData(int, int)
{
    return true;
}

// Windows' own texts would follow the system's language; the program speaks Russian on any.
std::string errorText(int error)
{
    switch (error) {
    case ENOENT:
        return "Файл не найден.";
    case EACCES:
        return "Доступ запрещён.";
    case EBUSY:
        return "Файл занят другой программой.";
    case EISDIR:
        return "Это папка, а не файл.";
    case EINVAL:
        return "Недопустимое имя файла.";
    case ENAMETOOLONG:
        return "Слишком длинное имя файла.";
    case EMFILE:
        return "Открыто слишком много файлов.";
    case ENOMEM:
        return "Недостаточно памяти.";
    default:
        return "Ошибка ввода-вывода.";
    }
}

} // namespace InputFile
