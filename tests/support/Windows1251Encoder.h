// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Windows1251.h"

#include <QByteArray>
#include <QHash>
#include <QStringView>

#include <optional>

// Writes text in Windows-1251, as the game writes its market lists, for the tests and the
// generator: the program only reads them. Nothing when the text holds a character the code
// page lacks.
inline std::optional<QByteArray> encodeWindows1251(QStringView text)
{
    static const QHash<char16_t, char> upperBytes = [] {
        QHash<char16_t, char> bytes;
        for (int i = 0; i < int(Windows1251::UpperHalf.size()); ++i)
            bytes.insert(Windows1251::UpperHalf[i], char(0x80 + i));
        return bytes;
    }();
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            bytes.append(char(c.unicode()));
            continue;
        }
        const auto byte = upperBytes.constFind(c.unicode());
        if (byte == upperBytes.cend())
            return std::nullopt;
        bytes.append(*byte);
    }
    return bytes;
}
