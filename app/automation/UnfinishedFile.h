// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// A file written in a folder that gets a name of its own only once it is complete, and never
// takes a name that another file has: nameless (O_TMPFILE) where the file system allows it,
// else under a temporary name that goes when the file does. Readable by its owner alone.
class UnfinishedFile final
{
public:
    enum class Naming
    {
        Named,
        NameTaken,
        Failed
    };

    // Opens the file in folder; handle() is -1 and error() says why when that failed.
    explicit UnfinishedFile(const std::string &folder);
    ~UnfinishedFile();
    UnfinishedFile(const UnfinishedFile &) = delete;
    UnfinishedFile &operator=(const UnfinishedFile &) = delete;

    int handle() const { return m_fd; }
    // The errno of the last failure.
    int error() const { return m_error; }

    // Gives the file the path in its folder in one step, which fails where a file has it: the
    // check and the naming cannot be split by another program taking the name in between.
    Naming name(const std::string &path);

private:
    int m_fd = -1;
    int m_error = 0;
    // Empty for a nameless file.
    std::string m_temporaryPath;
    bool m_named = false;
};
