// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CommandLine.h"
#include "platform/FileNameBytes.h"

QStringList commandLineArguments(int argc, char *argv[])
{
    // Each argument keeps its bytes, whatever their encoding: it may name a file.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromStdString(FileNameBytes::kept(argv[i]));
    return arguments;
}
