// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows version of the input file functions, built with mingw-w64 and run under wine.
// Usage: InputFileWindowsTest [UNREADABLE-FILE]: a file this user may not read, where there is one.
#include "platform/InputFile.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <io.h>
#include <string>
#include <windows.h>

namespace fs = std::filesystem;

static int failures = 0;

static void check(bool passed, const char *what)
{
    std::printf("%s: %s\n", passed ? "PASS" : "FAIL", what);
    failures += passed ? 0 : 1;
}

static const char ListBytes[] = "line 1\r\nline 2\r\n-999/\r\n";

// Writes a small list through the "\\?\" form, which any length of path takes.
static void writeList(const std::wstring &path)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, ListBytes, sizeof ListBytes - 1, &written, nullptr);
    CloseHandle(file);
}

// The list opens and its bytes read unchanged.
static void checkOpens(const fs::path &path, const char *what)
{
    const int descriptor = InputFile::open(path);
    char bytes[64] = {};
    const bool read = descriptor >= 0 && ::_read(descriptor, bytes, sizeof bytes) == 23;
    check(read && std::string(bytes) == ListBytes, what);
    if (descriptor >= 0)
        ::_close(descriptor);
}

// The list does not open, for the reason given, said in Russian.
static void checkFails(const fs::path &path, int reason, const char *text, const char *what)
{
    errno = 0;
    const bool failed = InputFile::open(path) == -1;
    const int error = errno;
    check(failed && error == reason && InputFile::errorText(error) == text, what);
    if (failed && error != reason)
        std::printf("      errno %d, \"%s\"\n", error, InputFile::errorText(error).c_str());
}

int main(int argc, char **argv)
{
    const fs::path temp = fs::temp_directory_path();
    const fs::path folder = temp / L"Мои документы";
    fs::create_directories(folder);
    const fs::path list = folder / L"Рынок игроков.mkl";
    writeList(list.native());
    checkOpens(list, "a list in a Cyrillic folder, with a space in its name, opens");
    check(InputFile::waitForData(0, 1000), "a file never makes the reading wait");

    // Another program holding the list open for writing does not keep it from being read.
    const HANDLE writer = CreateFileW(list.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    checkOpens(list, "a list another program writes to opens");
    CloseHandle(writer);

    SetFileAttributesW(list.c_str(), FILE_ATTRIBUTE_READONLY);
    checkOpens(list, "a read-only list opens");
    SetFileAttributesW(list.c_str(), FILE_ATTRIBUTE_NORMAL);

    const HANDLE locker = CreateFileW(list.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    check(locker != INVALID_HANDLE_VALUE, "another program locks the list");
    checkFails(list, EBUSY, "Файл занят другой программой.", "a locked list says so");
    CloseHandle(locker);

    checkFails(folder, EISDIR, "Это папка, а не файл.", "a folder says so");
    checkFails(folder / L"Нет такого.mkl", ENOENT, "Файл не найден.", "a missing list says so");
    checkFails(temp / L"Нет папки" / L"список.mkl", ENOENT, "Файл не найден.",
               "a list in a missing folder says the file is not found");
    checkFails(folder / L"a<b>.mkl", EINVAL, "Недопустимое имя файла.", "a name with <> says so");

    // Deeper than 260 characters, which only the "\\?\" form reaches without Windows' setting.
    std::wstring deep = LR"(\\?\)" + fs::absolute(folder).native();
    for (int level = 0; deep.size() < 400; ++level) {
        deep += L"\\Папка номер " + std::to_wstring(level);
        CreateDirectoryW(deep.c_str(), nullptr);
    }
    const std::wstring deepList = deep + L"\\Рынок игроков.mkl";
    writeList(deepList);
    const fs::path longPath = deepList.substr(4);
    check(longPath.native().size() > 400, "the long path is longer than 400 characters");
    checkOpens(longPath, "a list deeper than 260 characters opens");
    checkOpens(deepList, "the same list in its \\\\?\\ form opens");

    if (argc > 1) {
        const fs::path unreadable = fs::path(argv[1]);
        checkFails(unreadable, EACCES, "Доступ запрещён.", "a list this user may not read says so");
    } else {
        std::printf("SKIP: no unreadable file given, access denied not tried\n");
    }

    // The folders stay: their prefix goes as a whole.
    return failures == 0 ? 0 : 1;
}
