#pragma once

#include <QStringView>

#include <cstdint>

// Decimal digits, optionally preceded by spaces and a sign, as a 32-bit signed integer.
// Anything else, the empty text included, throws ConversionError quoting the text.
int32_t toInt32(QStringView text);
