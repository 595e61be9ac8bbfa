// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/PlayerNumber.h"

#include "Main/PlayerGridModel.h"
#include "platform/Errors.h"

void throwPlayerNotWholeNumber(const PlayerTable &table, int32_t player, int column,
                               QStringView text)
{
    throw ConversionError(QStringLiteral("Игрок № %1 \"%2\", столбец \"%3\": %4")
                              .arg(QString::number(qint64(player) + 1), table.NameArr[player],
                                   PlayerGridModel::columnHeader(column),
                                   notWholeNumberText(text)));
}
