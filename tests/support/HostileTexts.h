// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Cell texts that a spreadsheet, its file format or XML reads as something else, for the tests
// of both automation back ends, as UTF-16 views, the form in which a text array takes them.

#include <string_view>

struct HostileText
{
    // Names the case in a test's report.
    const char *name;
    std::u16string_view text;
    // A whole number as numbers are written: the spreadsheet holds the number, every other text
    // stays exactly as it is.
    bool number = false;
};

inline constexpr HostileText hostileTexts[] = {
    {"markup", u"& < > \" '"},
    {"end of CDATA", u"]]>"},
    {"leading spaces", u"  Иван Петров"},
    {"trailing spaces", u"Иван Петров  "},
    {"only spaces", u"   "},
    // Every C0 control but the line feed, which ends a line of the market list.
    {"C0 controls", u"от\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0B\x0C\x0D\x0E\x0F"
                    u"\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1Fдо"},
    {"tab first", u"\tтаб впереди"},
    {"CR first", u"\rвозврат впереди"},
    {"escape of A", u"_x0041_"},
    {"escape of underscore", u"_x005F_"},
    {"escape of a surrogate", u"_xD800_"},
    {"escape inside", u"Имя_x000D_Фам"},
    {"formula", u"=1+1"},
    {"plus sign", u"+1"},
    {"minus one", u"-1", true},
    {"at sign", u"@SUM(A1)"},
    {"command link", u"=cmd|' C calc'!A0"},
    {"hyperlink", u"=HYPERLINK(\"http://example.com\";\"Жми\")"},
    {"apostrophe first", u"'007"},
    {"date-like", u"01.02"},
    {"decimal comma", u"1,5"},
    {"leading zeros", u"007"},
    {"minus zero", u"-0"},
    {"zero", u"0", true},
    {"price", u"12500", true},
    {"price after a space", u" 12500"},
    {"price in groups", u"12 500"},
    {"15 digits", u"123456789012345", true},
    {"negative 15 digits", u"-999999999999999", true},
    {"16 digits", u"1234567890123456"},
    {"Cyrillic", u"Ёжиков Пётр «Щука»"},
    {"outside the BMP", u"\U0001F600"},
    {"U+FFFE", u"до\uFFFEпосле"},
    {"U+FFFF", u"до\uFFFFпосле"},
    {"U+2028", u"до\u2028после"},
};
