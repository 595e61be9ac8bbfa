// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

#include <array>

// Windows-1251, the code page of the game's market lists, built in: Qt reaches it only
// through ICU, which Qt's Windows builds leave out.
namespace Windows1251 {

// The code page's upper half; the lower half is ASCII. The one unmapped byte, 0x98, stands
// for U+0098, as ICU decodes it.
extern const std::array<char16_t, 128> UpperHalf;

inline char16_t toUnicode(unsigned char byte)
{
    return byte < 0x80 ? char16_t(byte) : UpperHalf[byte - 0x80];
}

QString decode(QByteArrayView bytes);

} // namespace Windows1251
