// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CommandLine.h"

#include <qt_windows.h>
// shellapi.h needs windows.h before it.
#include <shellapi.h>

QStringList commandLineArguments(int, char *[])
{
    // argv holds the arguments in the system's code page, which may lack a file name's letters.
    int count = 0;
    wchar_t **const wide = CommandLineToArgvW(GetCommandLineW(), &count);
    QStringList arguments;
    for (int i = 1; wide && i < count; ++i)
        arguments << QString::fromWCharArray(wide[i]);
    LocalFree(wide);
    return arguments;
}
