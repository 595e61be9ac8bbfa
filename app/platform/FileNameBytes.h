// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// A Linux file name is bytes, in the encoding of whatever made it (a Windows archive's names are
// Windows-1251). The program keeps a name in UTF-8 and UTF-16 texts, in which every byte that is
// not part of UTF-8 stands as a character of Unicode's private use area, U+F780 to U+F7FF: the
// text gives back the very bytes, so the file opens whatever its name's encoding. Without Qt, for
// the input file.
namespace FileNameBytes {

// The name's bytes as UTF-8 that keeps each of them.
std::string kept(std::string_view bytes);
// The bytes of a name kept by kept(); any other UTF-8 text is its own bytes.
std::string system(std::string_view kept);

// The characters that stand for the bytes 0x80 to 0xFF, in their order.
inline constexpr char32_t FirstKeptByte = 0xF780;
inline constexpr char32_t LastKeptByte = 0xF7FF;

inline constexpr bool standsForByte(char32_t character)
{
    return character >= FirstKeptByte && character <= LastKeptByte;
}
inline constexpr char32_t characterOf(unsigned char byte)
{
    return FirstKeptByte - 0x80 + byte;
}
inline constexpr char byteOf(char32_t character)
{
    return char(character - (FirstKeptByte - 0x80));
}

} // namespace FileNameBytes
