// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CommandLine.h"

// Skips at most one leading "--", so a second one counts as the name itself.
QString marketListArgument(const QStringList &arguments)
{
    const qsizetype first = !arguments.isEmpty() && arguments.first() == u"--" ? 1 : 0;
    return first < arguments.size() ? arguments.at(first) : QString();
}
