#include "format/builtin_formats.h"

#include <array>

namespace lumacel {

namespace {

// Indexed by id; empty entries have no code.
constexpr std::array<std::string_view, 50> kBuiltinCodes = {
    "General",                                                        // 0
    "0",                                                              // 1
    "0.00",                                                           // 2
    "#,##0",                                                          // 3
    "#,##0.00",                                                       // 4
    "\"$\"#,##0_);\\(\"$\"#,##0\\)",                                  // 5
    "\"$\"#,##0_);[Red]\\(\"$\"#,##0\\)",                             // 6
    "\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)",                            // 7
    "\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)",                       // 8
    "0%",                                                             // 9
    "0.00%",                                                          // 10
    "0.00E+00",                                                       // 11
    "# ?/?",                                                          // 12
    "# ?\?/??",  // 13 (the \? keeps ??/ from reading as a trigraph)
    "m/d/yyyy",                                                       // 14
    "d-mmm-yy",                                                       // 15
    "d-mmm",                                                          // 16
    "mmm-yy",                                                         // 17
    "h:mm AM/PM",                                                     // 18
    "h:mm:ss AM/PM",                                                  // 19
    "h:mm",                                                           // 20
    "h:mm:ss",                                                        // 21
    "m/d/yyyy h:mm",                                                  // 22
    "", "", "", "", "", "", "", "", "", "", "", "", "", "",           // 23-36
    "#,##0 ;(#,##0)",                                                 // 37
    "#,##0 ;[Red](#,##0)",                                            // 38
    "#,##0.00;(#,##0.00)",                                            // 39
    "#,##0.00;[Red](#,##0.00)",                                       // 40
    "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)",                  // 41
    "_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)",   // 42
    "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)",          // 43
    "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)",  // 44
    "mm:ss",                                                          // 45
    "[h]:mm:ss",                                                      // 46
    "mm:ss.0",                                                        // 47
    "##0.0E+0",                                                       // 48
    "@",                                                              // 49
};

}  // namespace

std::optional<std::string_view> builtin_format_code(uint32_t id) {
  if (id >= kBuiltinCodes.size() || kBuiltinCodes[id].empty()) return std::nullopt;
  return kBuiltinCodes[id];
}

}  // namespace lumacel
