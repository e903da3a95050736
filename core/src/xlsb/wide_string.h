// Wide strings of binary workbook records: a u32 count of UTF-16 code units,
// then 2 × count bytes. A count of 0xFFFFFFFF marks an absent string where a
// record allows one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace lumacel::xlsb {

inline constexpr uint32_t kAbsentString = 0xFFFFFFFF;

// Appends the text of the wide string starting at data[at] to out as UTF-8
// (each unpaired surrogate becomes U+FFFD) and returns the offset just past
// it; nothing when its count or its characters run past data (out then holds
// nothing new).
std::optional<size_t> read_wide_string(std::span<const uint8_t> data, size_t at,
                                       std::string& out);

// Appends UTF-16LE code units to out as UTF-8, unpaired surrogates as U+FFFD.
void append_utf16le(std::span<const uint8_t> units, std::string& out);

}  // namespace lumacel::xlsb
