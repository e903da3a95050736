// Whole numbers written as decimal digits straight into a buffer, two at a
// time: the last step of every fast number rendering.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace lumacel::format_detail {

// Powers of ten that fit an unsigned 64-bit integer.
inline constexpr uint64_t kPow10[] = {1ull,
                                      10ull,
                                      100ull,
                                      1'000ull,
                                      10'000ull,
                                      100'000ull,
                                      1'000'000ull,
                                      10'000'000ull,
                                      100'000'000ull,
                                      1'000'000'000ull,
                                      10'000'000'000ull,
                                      100'000'000'000ull,
                                      1'000'000'000'000ull,
                                      10'000'000'000'000ull,
                                      100'000'000'000'000ull,
                                      1'000'000'000'000'000ull,
                                      10'000'000'000'000'000ull,
                                      100'000'000'000'000'000ull,
                                      1'000'000'000'000'000'000ull,
                                      10'000'000'000'000'000'000ull};

// n / 10^p for p from 0 to 19, each a division by a constant (a multiply),
// not the far slower division by a number known only at run time.
inline uint64_t divide_by_pow10(uint64_t n, int p) {
  switch (p) {
    case 0: return n;
    case 1: return n / 10ull;
    case 2: return n / 100ull;
    case 3: return n / 1'000ull;
    case 4: return n / 10'000ull;
    case 5: return n / 100'000ull;
    case 6: return n / 1'000'000ull;
    case 7: return n / 10'000'000ull;
    case 8: return n / 100'000'000ull;
    case 9: return n / 1'000'000'000ull;
    case 10: return n / 10'000'000'000ull;
    case 11: return n / 100'000'000'000ull;
    case 12: return n / 1'000'000'000'000ull;
    case 13: return n / 10'000'000'000'000ull;
    case 14: return n / 100'000'000'000'000ull;
    case 15: return n / 1'000'000'000'000'000ull;
    case 16: return n / 10'000'000'000'000'000ull;
    case 17: return n / 100'000'000'000'000'000ull;
    case 18: return n / 1'000'000'000'000'000'000ull;
    default: return n / 10'000'000'000'000'000'000ull;
  }
}

// Digits of n; 0 has none. From the bit length, without a loop whose end
// the processor cannot foresee: bits x log10(2) (1233 / 4096 just below it)
// is the digit count or one less.
inline int digit_count(uint64_t n) {
  const int guess = static_cast<int>(std::bit_width(n)) * 1233 >> 12;
  return guess + (n >= kPow10[guess] ? 1 : 0);
}

inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the last `width` decimal digits of n, zero-padded on the left, at
// p; answers the end.
inline char* write_digits(char* p, uint64_t n, int width) {
  char* const end = p + width;
  char* q = end;
  while (width >= 2) {
    q -= 2;
    std::memcpy(q, kDigitPairs + 2 * (n % 100), 2);
    n /= 100;
    width -= 2;
  }
  if (width == 1) *--q = static_cast<char>('0' + n % 10);
  return end;
}

}  // namespace lumacel::format_detail
