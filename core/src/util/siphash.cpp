/*
 * Hashes a byte string by folding 8-byte words into four 64-bit state words. Bytes short of a word
 * wait in tail_, so the result does not depend on how the input is split between calls. finish()
 * folds in that remainder with the length, then runs the D closing rounds.
 */
#include "util/siphash.h"

#include <bit>

namespace lumacel {
namespace {

// Holds references, so round() changes the hasher's own v0_ to v3_, and compress() can mix m in
// directly before and after the rounds.
struct SipState {
  uint64_t& v0;
  uint64_t& v1;
  uint64_t& v2;
  uint64_t& v3;

  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }
};

// Little-endian 64-bit word from 8 bytes.
uint64_t load_le64(const unsigned char* p) {
  uint64_t word = 0;
  for (int i = 7; i >= 0; --i) word = (word << 8) | p[i];
  return word;
}

}  // namespace

template <int C, int D>
SipHasher<C, D>::SipHasher(uint64_t k0, uint64_t k1)
    : v0_(k0 ^ 0x736f6d6570736575ULL),
      v1_(k1 ^ 0x646f72616e646f6dULL),
      v2_(k0 ^ 0x6c7967656e657261ULL),
      v3_(k1 ^ 0x7465646279746573ULL) {}

template <int C, int D>
void SipHasher<C, D>::compress(uint64_t m) {
  SipState s{v0_, v1_, v2_, v3_};
  v3_ ^= m;
  for (int i = 0; i < C; ++i) s.round();
  v0_ ^= m;
}

template <int C, int D>
void SipHasher<C, D>::update_byte(uint8_t byte) {
  tail_ |= uint64_t{byte} << (8 * tail_bytes_);
  ++length_;
  if (++tail_bytes_ == 8) {
    compress(tail_);
    tail_ = 0;
    tail_bytes_ = 0;
  }
}

template <int C, int D>
void SipHasher<C, D>::update(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size();
  while (n > 0 && tail_bytes_ != 0) {
    update_byte(*p++);
    --n;
  }
  // By now the tail is empty or the input used up, so whole words bypass tail_; compress() leaves
  // length_ alone, hence the += 8.
  for (; n >= 8; n -= 8, p += 8) {
    compress(load_le64(p));
    length_ += 8;
  }
  while (n > 0) {
    update_byte(*p++);
    --n;
  }
}

template <int C, int D>
uint64_t SipHasher<C, D>::finish() {
  // At most 7 tail bytes fill bits 0-55; the top byte takes the length modulo 256, so 300 bytes
  // give 44.
  compress(tail_ | (length_ << 56));
  v2_ ^= 0xFF;
  SipState s{v0_, v1_, v2_, v3_};
  for (int i = 0; i < D; ++i) s.round();
  return v0_ ^ v1_ ^ v2_ ^ v3_;
}

template class SipHasher<1, 3>;
template class SipHasher<2, 4>;

uint64_t siphash13(std::string_view bytes, uint64_t k0, uint64_t k1) {
  SipHasher13 hasher(k0, k1);
  hasher.update(bytes);
  return hasher.finish();
}

uint64_t siphash24(std::string_view bytes, uint64_t k0, uint64_t k1) {
  SipHasher24 hasher(k0, k1);
  hasher.update(bytes);
  return hasher.finish();
}

uint64_t text_key_hash(std::string_view bytes) {
  SipHasher13 hasher(0, 0);
  hasher.update(bytes);
  hasher.update_byte(0xFF);
  return hasher.finish();
}

}  // namespace lumacel
