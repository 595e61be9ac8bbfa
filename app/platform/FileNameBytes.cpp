// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileNameBytes.h"

namespace {

// Turns a file name's bytes into UTF-8 text and back without loss. Both directions walk their
// input with the same strict decoder: kept() copies the characters it accepts and replaces each
// remaining byte with a private use character, which system() turns back into that byte.
bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the UTF-8 character at the start of text, 0 where none starts there: an
// overlong form, a surrogate or a cut sequence is no character.
std::size_t characterLength(std::string_view text, char32_t &character)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        character = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        character = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        character = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        character = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (!isContinuation(byte))
            return 0;
        character = character << 6 | (byte & 0x3F);
    }
    const bool surrogate = character >= 0xD800 && character <= 0xDFFF;
    // The bytes E0 80 80 decode to 0, below the least value 0x800 for three bytes, so they are
    // refused as overlong.
    return character < least || character > 0x10FFFF || surrogate ? 0 : length;
}

// Writes the three-byte form only, which fits U+0800 to U+FFFF: byte 0xE9 stands as U+F7E9 and
// becomes EF 9F A9.
void appendCharacter(std::string &utf8, char32_t character)
{
    utf8 += char(0xE0 | character >> 12);
    utf8 += char(0x80 | (character >> 6 & 0x3F));
    utf8 += char(0x80 | (character & 0x3F));
}

} // namespace

namespace FileNameBytes {

std::string kept(std::string_view bytes)
{
    std::string utf8;
    utf8.reserve(bytes.size());
    while (!bytes.empty()) {
        char32_t character = 0;
        std::size_t length = characterLength(bytes, character);
        // A name that itself holds a character standing for a byte keeps that one's bytes too.
        if (standsForByte(character))
            length = 0;
        if (length > 0) {
            utf8.append(bytes.substr(0, length));
            bytes.remove_prefix(length);
        } else {
            // The byte is 0x80 or more here, since ASCII has length 1. Only one byte is consumed,
            // so decoding resumes at the next.
            appendCharacter(utf8, characterOf(static_cast<unsigned char>(bytes[0])));
            bytes.remove_prefix(1);
        }
    }
    return utf8;
}

std::string system(std::string_view kept)
{
    std::string bytes;
    bytes.reserve(kept.size());
    while (!kept.empty()) {
        char32_t character = 0;
        const std::size_t length = characterLength(kept, character);
        // A failed decode can leave a matching value in character, as F0 8F 9E 80 41 leaves
        // U+F780, so the length must be tested too.
        if (length == 3 && standsForByte(character)) {
            bytes += byteOf(character);
            kept.remove_prefix(3);
        } else {
            bytes += kept[0];
            kept.remove_prefix(1);
        }
    }
    return bytes;
}

} // namespace FileNameBytes
