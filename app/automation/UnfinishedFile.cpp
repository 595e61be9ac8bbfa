// SPDX-License-Identifier: GPL-3.0-or-later
#include "automation/UnfinishedFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A nameless file is named through its link in /proc, which a container may lack.
bool canNameNamelessFiles()
{
    return ::access("/proc/self/fd", X_OK) == 0;
}

} // namespace

UnfinishedFile::UnfinishedFile(const std::string &folder)
{
    if (canNameNamelessFiles()) {
        m_fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            return;
        // Only a file system without nameless files is worth the named way.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            m_error = errno;
            return;
        }
    }
    std::string path = folder + "/Mercat-XXXXXX.part";
    m_fd = ::mkostemps(path.data(), 5, O_CLOEXEC);
    if (m_fd < 0)
        m_error = errno;
    else
        m_temporaryPath = std::move(path);
}

UnfinishedFile::~UnfinishedFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_temporaryPath.empty() && !m_named)
        ::unlink(m_temporaryPath.c_str());
}

UnfinishedFile::Naming UnfinishedFile::name(const std::string &path)
{
    int result = 0;
    if (m_temporaryPath.empty()) {
        const std::string link = "/proc/self/fd/" + std::to_string(m_fd);
        result = ::linkat(AT_FDCWD, link.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
    } else {
        result = ::renameat2(AT_FDCWD, m_temporaryPath.c_str(), AT_FDCWD, path.c_str(),
                             RENAME_NOREPLACE);
        // A file system that cannot rename so still refuses a link to a name that is taken.
        if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
            result = ::link(m_temporaryPath.c_str(), path.c_str());
            if (result == 0)
                ::unlink(m_temporaryPath.c_str());
        }
        // One without links either (FAT) leaves only a look before a plain rename.
        if (result != 0 && (errno == EPERM || errno == EOPNOTSUPP)) {
            if (::access(path.c_str(), F_OK) == 0)
                errno = EEXIST;
            else
                result = ::rename(m_temporaryPath.c_str(), path.c_str());
        }
    }
    if (result == 0) {
        m_named = true;
        return Naming::Named;
    }
    m_error = errno;
    return m_error == EEXIST ? Naming::NameTaken : Naming::Failed;
}
