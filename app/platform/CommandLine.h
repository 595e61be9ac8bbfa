// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The program's arguments, without its own name, as they were given: before Qt takes those
// that look like its options, and on Windows in Unicode, whatever the system's code page.
// One source file per platform.
QStringList commandLineArguments(int argc, char *argv[]);

// The market list the arguments name, empty for none: the first argument, or the one after a
// leading "--", which only says that what follows is a file whatever it looks like.
QString marketListArgument(const QStringList &arguments);
