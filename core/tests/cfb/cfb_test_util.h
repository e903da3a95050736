// Shared helpers of the compound-file tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cfb/compound_file.h"

namespace lumacel::testing {

inline std::vector<uint8_t> to_bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

inline std::string to_text(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

inline Result<cfb::CompoundFile, std::string> open_text(const std::string& bytes) {
  return cfb::CompoundFile::open_bytes(to_bytes(bytes));
}

// Bytes whose value depends on their position and a seed, so a sector read
// from the wrong place never matches.
inline std::string pattern(size_t size, uint8_t seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 251 + seed) & 0xFF);
  return bytes;
}

}  // namespace lumacel::testing
