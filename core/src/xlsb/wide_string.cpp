#include "xlsb/wide_string.h"

#include "util/utf8.h"
#include "util/little_endian.h"

namespace lumacel::xlsb {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

bool is_high_surrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

void append_utf16le(std::span<const uint8_t> units, std::string& out) {
  const size_t count = units.size() / 2;
  out.reserve(out.size() + count);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t unit = load_u16(units, 2 * i);
    if (unit < 0x80) {
      out.push_back(static_cast<char>(unit));
    } else if (is_high_surrogate(unit) && i + 1 < count &&
               is_low_surrogate(load_u16(units, 2 * (i + 1)))) {
      const uint32_t low = load_u16(units, 2 * (i + 1));
      append_code_point(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
      ++i;
    } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
      append_code_point(out, kReplacement);
    } else {
      append_code_point(out, unit);
    }
  }
}

std::optional<size_t> read_wide_string(std::span<const uint8_t> data, size_t at,
                                       std::string& out) {
  if (at > data.size() || data.size() - at < 4) return std::nullopt;
  const uint64_t bytes = 2 * static_cast<uint64_t>(load_u32(data, at));
  const size_t start = at + 4;
  if (bytes > data.size() - start) return std::nullopt;
  append_utf16le(data.subspan(start, static_cast<size_t>(bytes)), out);
  return start + static_cast<size_t>(bytes);
}

}  // namespace lumacel::xlsb
