#pragma once

#include <QtGlobal>

namespace startup {

// The clerk's language. The settings store it as a number, 1000 French and 2000 English, which is
// also the base of its texts in the string table.
enum class Language { French, English };

// Any stored number from 2000 up reads English; every other French.
constexpr Language languageFromNumber(qint16 number)
{
    return number >= 2000 ? Language::English : Language::French;
}

constexpr qint16 languageNumber(Language language)
{
    return language == Language::English ? 2000 : 1000;
}

} // namespace startup
