// Rendering a number through a parsed format: section choice, plain,
// scientific and date/time sections, and the minus sign. Pure and
// allocation-free apart from the output text.
#pragma once

#include <string>

#include "format/number_format.h"

namespace lumacel {

// The text of `value` in `format`; date1904 selects the workbook's date
// system. NaN and infinities give "#NUM!".
std::string render_number(const NumberFormat& format, double value, bool date1904);

// Appends the text of `value` in `format` to out (the form to use when
// building many texts into one reused buffer).
void append_number(std::string& out, const NumberFormat& format, double value, bool date1904);

}  // namespace lumacel
