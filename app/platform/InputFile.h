// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>

// Opening a file for reading so that no special file can hold the program up: one source file
// per platform, without Qt, so that every platform's version compiles on its own.
namespace InputFile {

// Opens the file read-only and returns its descriptor, for QFile::open(int); -1 with errno set
// when it cannot be opened. A FIFO without a writer opens at once instead of waiting for one.
// On Linux the path may keep bytes that are not UTF-8 (FileNameBytes.h); a missing file whose
// name holds U+FFFD, the mark of bytes lost on the way, fails with EILSEQ.
int open(const std::filesystem::path &path);

// Waits at most timeoutMs for the next bytes behind the descriptor, or for its end; false when
// neither came in time. Ordinary files never make it wait.
bool waitForData(int descriptor, int timeoutMs);

// Why open() failed with the errno value it left, as UTF-8 text for the user where the platform
// has words of its own for it; empty where the usual text of that errno value says it.
std::string errorText(int error);

} // namespace InputFile
