// Converting a Windows short-date picture (d, M, y and quoted literal text,
// as the regional settings store it) into a number-format code.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumacel {

// The format code of a date picture: M/d/yyyy gives m\/d\/yyyy,
// yyyy'年'M'月'd'日' gives yyyy"年"m"月"d"日". Nothing when the picture holds
// a field this system cannot show (an era, hours, any other letter) or the
// result is not a supported date code.
std::optional<std::string> convert_date_picture(std::string_view picture);

}  // namespace lumacel
