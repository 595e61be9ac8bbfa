// The Windows version of the input file functions, built with mingw-w64 and run under wine.
#include "InputFile.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <io.h>

static int failures = 0;

static void check(bool passed, const char *what)
{
    std::printf("%s: %s\n", passed ? "PASS" : "FAIL", what);
    failures += passed ? 0 : 1;
}

int main()
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / L"Меркат.mkl";
    std::ofstream(path, std::ios::binary) << "line 1\r\nline 2\r\n-999/\r\n";

    const int descriptor = InputFile::open(path);
    check(descriptor >= 0, "a file with a Cyrillic name opens");
    check(InputFile::waitForData(descriptor, 1000), "a file never makes the reading wait");
    char bytes[64] = {};
    check(::_read(descriptor, bytes, sizeof bytes) == 23, "its bytes read unchanged");
    ::_close(descriptor);
    std::filesystem::remove(path);

    errno = 0;
    check(InputFile::open(path) == -1 && errno == ENOENT, "a missing file does not open");
    check(InputFile::open(std::filesystem::temp_directory_path()) == -1, "a folder does not open");
    return failures == 0 ? 0 : 1;
}
