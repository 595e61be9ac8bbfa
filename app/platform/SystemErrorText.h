// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Why the system refused a file operation, in Russian, for an errno value: the system's own
// texts are English unless the system carries their translation. Lower case, for use after a
// colon; an unknown value gives its number and the system's text.
QString systemErrorText(int errorNumber);
