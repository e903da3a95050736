// Format detection from a file's content, never its name: the first 16 bytes
// decide, and only a compound file is parsed further (its header and
// directory, to tell an encrypted package from a legacy workbook).
//
// Both functions open their own handle (shared with other programs) and close
// it before returning.
#pragma once

#include <string>

#include "detect/format_kind.h"
#include "util/result.h"

namespace lumacel {

// The file's format, or the system's error text when the file cannot be
// opened or read. A compound file the reader refuses is Unrecognised.
Result<FormatKind, std::string> detect_format(const std::string& path);

// "File starts with: " and the first bytes (up to 16) as upper-case hex pairs
// joined by single spaces; no bytes when the file cannot be opened or read.
std::string first_bytes_text(const std::string& path);

}  // namespace lumacel
