#pragma once

#include <QString>

// Writes an invented market list of the game "Торнео" in Windows-1251: a file to try Меркат on
// and to measure it. The same players and seed give the same file on every platform.
// Returns the error's description, empty on success.
QString writeMarketList(const QString &path, qint64 players, quint64 seed);
