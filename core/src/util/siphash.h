// SipHash (Aumasson and Bernstein), a keyed 64-bit hash of byte strings,
// with the number of compression rounds C and finalisation rounds D as
// parameters: SipHash-1-3 keys the sheet string pool's interning table;
// SipHash-2-4, the original, pins the shared round code to its published
// vectors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lumacel {

// Incremental form: update() any number of times, then finish().
template <int C, int D>
class SipHasher {
 public:
  SipHasher(uint64_t k0, uint64_t k1);

  void update(std::string_view bytes);
  void update_byte(uint8_t byte);
  // The hash of everything passed to update(); the hasher is spent after.
  uint64_t finish();

 private:
  void compress(uint64_t m);

  uint64_t v0_, v1_, v2_, v3_;
  uint64_t tail_ = 0;      // bytes of the unfinished 8-byte word, little-endian
  size_t tail_bytes_ = 0;  // how many of them (0..7)
  uint64_t length_ = 0;    // total bytes so far
};

using SipHasher13 = SipHasher<1, 3>;
using SipHasher24 = SipHasher<2, 4>;

uint64_t siphash13(std::string_view bytes, uint64_t k0 = 0, uint64_t k1 = 0);
uint64_t siphash24(std::string_view bytes, uint64_t k0, uint64_t k1);

// The key of a text in an interning table: SipHash-1-3 with the all-zero
// 128-bit key over the bytes followed by one 0xFF byte (the terminator keeps
// a text distinct from every text it is a prefix of).
uint64_t text_key_hash(std::string_view bytes);

}  // namespace lumacel
