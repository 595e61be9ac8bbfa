// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileNameBytes.h"
#include "platform/InputFile.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace InputFile {

int open(const std::filesystem::path &path)
{
    // Without O_NONBLOCK, opening a FIFO waits until something opens it for writing.
    const std::string name = FileNameBytes::system(path.native());
    const int descriptor = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        // A name that came with U+FFFD in place of its bytes lost them before it reached us.
        if (errno == ENOENT && name.find("\xEF\xBF\xBD") != std::string::npos)
            errno = EILSEQ;
        return -1;
    }
    struct stat info = {};
    if (::fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(descriptor);
        errno = EISDIR;
        return -1;
    }
    return descriptor;
}

bool waitForData(int descriptor, int timeoutMs)
{
    pollfd entry = {descriptor, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, timeoutMs);
        if (ready >= 0 || errno != EINTR)
            return ready != 0;
    }
}

std::string errorText(int error)
{
    if (error == EILSEQ)
        return "имя файла дошло без части своих байтов, которые не в UTF-8; откройте файл из "
               "файлового менеджера или переименуйте его";
    return {};
}

} // namespace InputFile
