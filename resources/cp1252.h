#pragma once

// Windows-1252 for the string tables; the one table lives with the data layer's code page.
#include "dbase/cp1252.h"

namespace resources {

inline constexpr const auto &cp1252High = dbase::cp1252::high;

constexpr char16_t cp1252ToUnicode(unsigned char byte)
{
    return dbase::cp1252::toUnicode(byte);
}

} // namespace resources
