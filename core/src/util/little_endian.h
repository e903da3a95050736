// Fixed-width little-endian field decoding from byte spans, for every binary
// format we read (ZIP records, compound files, BIFF and binary workbook
// records), and the one encoding the key derivations need (block numbers
// hashed as 4 little-endian bytes). Fields are assembled byte by byte,
// whatever their alignment, never by casting structs. Callers check that
// offset + width fits the span.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

namespace lumacel {

inline uint16_t load_u16(std::span<const uint8_t> bytes, size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline uint32_t load_u32(std::span<const uint8_t> bytes, size_t offset) {
  return static_cast<uint32_t>(bytes[offset]) | (static_cast<uint32_t>(bytes[offset + 1]) << 8) |
         (static_cast<uint32_t>(bytes[offset + 2]) << 16) |
         (static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

inline uint64_t load_u64(std::span<const uint8_t> bytes, size_t offset) {
  return static_cast<uint64_t>(load_u32(bytes, offset)) |
         (static_cast<uint64_t>(load_u32(bytes, offset + 4)) << 32);
}

inline double load_f64(std::span<const uint8_t> bytes, size_t offset) {
  return std::bit_cast<double>(load_u64(bytes, offset));
}

inline std::array<uint8_t, 4> u32_bytes(uint32_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

}  // namespace lumacel
