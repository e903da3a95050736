// A small deterministic generator for tests that sweep many random inputs:
// the same seed gives the same sequence on every machine.
#pragma once

#include <cstdint>

namespace lumacel::test {

class XorShift64 {
 public:
  explicit XorShift64(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }

 private:
  uint64_t state_;  // never 0
};

}  // namespace lumacel::test
