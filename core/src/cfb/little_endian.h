// Fixed-width little-endian reads from a byte buffer. The caller has checked
// that at + width <= bytes.size().
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace lumacel::cfb {

inline uint16_t le16(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

inline uint32_t le32(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<uint32_t>(bytes[at + 2]) << 16) |
         (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

inline uint64_t le64(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint64_t>(le32(bytes, at)) |
         (static_cast<uint64_t>(le32(bytes, at + 4)) << 32);
}

}  // namespace lumacel::cfb
