#include "InputFile.h"

#include <fcntl.h>
#include <io.h>

namespace InputFile {

// Windows has no FIFOs in the file system: opening never waits for a writer.
int open(const std::filesystem::path &path)
{
    return ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

bool waitForData(int, int)
{
    return true;
}

} // namespace InputFile
