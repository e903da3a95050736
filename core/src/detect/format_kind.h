// What a file's first bytes say it is, which decides the reader that gets it
// or the problem the user is shown instead.
#pragma once

#include <cstdint>

namespace lumacel {

enum class FormatKind : uint8_t {
  Package = 0,         // a ZIP package: .xlsx, .xlsm or .xlsb
  LegacyWorkbook = 1,  // a compound file that is not an encrypted package, or a BIFF2-4 sheet
  Encrypted = 2,       // a compound file holding an encrypted OOXML package
  NascaProtected = 3,  // wrapped by the NASCA DRM product
  Unrecognised = 4,    // anything else, files shorter than 4 bytes included
};

}  // namespace lumacel
