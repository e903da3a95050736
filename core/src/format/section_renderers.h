// The three ways a chosen section turns a value into text. Internal to the
// renderer (render_number picks the section and the way); each appends to
// out and is given the value already made non-negative as the section needs.
#pragma once

#include <string>

#include "format/number_format.h"

namespace lumacel::format_detail {

// A section without date tokens and without an exponent: digit
// placeholders, grouping, scaling and percent.
void append_plain_section(std::string& out, const FormatSection& section, double v);

// A section holding an Exponent token: scientific notation.
void append_exponent_section(std::string& out, const FormatSection& section, double v);

// A date/time section. x is the value as the cell holds it (its sign decides
// "#####"), v the value given to the section.
void append_date_section(std::string& out, const FormatSection& section, double x, double v,
                         bool date1904);

}  // namespace lumacel::format_detail
