#pragma once

#include "dbase/value.h"
#include "platform/result.h"

#include <QString>

namespace workspace {

// How a bound box of the configuration panel shows a field, and how its text goes back into the
// field. Numbers use "." as the decimal separator both ways and never group thousands.
//
// Shown: Null as ""; text without the blanks a fixed-width field pads it with; a number as
// written ("3", "12.5"), or, in a box with a number format, with the field's decimals ("12.50");
// a logical as "True" or "False"; a date as yyyy-MM-dd.
QString fieldBoxText(const dbase::FieldInfo &field, const dbase::Value &value, bool numberFormat);

// A field's text without the blanks a fixed-width field pads it with; Null as "".
QString valueText(const dbase::Value &value);

// The value a box's text stores in the field: "" (or blanks) gives Null for every type. A text
// that the field's type cannot read (a number with two points, a letter in a number) is refused
// with Error::Code::Invalid; widths and the code page are checked when the value is stored.
platform::Result<dbase::Value> fieldBoxValue(const dbase::FieldInfo &field, const QString &text);

} // namespace workspace
