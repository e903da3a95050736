// Byte searches for the tokenizer's hot loops.
//
// Every function scans [p, end) and may read up to kScanSlack bytes past end,
// so the caller's memory must stay readable that far (the tokenizer's buffer
// carries that much padding). Bytes past end never influence a result.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// For the few small functions of the hot loop that compilers would otherwise
// leave out of line.
#if defined(__GNUC__)
#define LUMACEL_XML_HOT inline __attribute__((always_inline))
#else
#define LUMACEL_XML_HOT inline
#endif

namespace lumacel::xml::scan {

inline constexpr size_t kScanSlack = 64;

// Bytes that end an element name inside a tag: spaces (and every control
// byte, which no name may hold), '/' and '>'.
constexpr bool ends_name(char c) {
  return static_cast<uint8_t>(c) <= ' ' || c == '/' || c == '>';
}

#if defined(__SSE2__)

inline __m128i load16(const char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline unsigned match_mask(__m128i block, char c) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(c))));
}

// Drops the bits of mask that lie at or past end.
inline unsigned clip_mask(unsigned mask, const char* p, const char* end) {
  const ptrdiff_t left = end - p;
  return left >= 16 ? mask : mask & ((1u << left) - 1u);
}

// First byte equal to a or b, or end.
inline const char* find_either(const char* p, const char* end, char a, char b) {
  for (; p < end; p += 16) {
    const __m128i block = load16(p);
    const unsigned mask = clip_mask(match_mask(block, a) | match_mask(block, b), p, end);
    if (mask != 0) return p + __builtin_ctz(mask);
  }
  return end;
}

// First '<' or '&', or end; plain is cleared when a byte before it has its
// high bit set or is '_' (so the text up to it may need a UTF-8 check or
// hold an _xHHHH_ escape), and left as it is otherwise.
inline const char* find_markup_plain(const char* p, const char* end, bool& plain) {
  for (; p < end; p += 16) {
    const __m128i block = load16(p);
    const unsigned stops = clip_mask(match_mask(block, '<') | match_mask(block, '&'), p, end);
    const unsigned odd = clip_mask(
        static_cast<unsigned>(_mm_movemask_epi8(block)) | match_mask(block, '_'), p, end);
    if (stops != 0) {
      const unsigned first = static_cast<unsigned>(__builtin_ctz(stops));
      if ((odd & ((1u << first) - 1u)) != 0) plain = false;
      return p + first;
    }
    if (odd != 0) plain = false;
  }
  return end;
}

// The '>' that closes a tag whose attributes start at p: a '>' inside a
// quoted attribute value (either quote kind) does not count. nullptr when the
// tag does not end before end.
inline const char* find_tag_end(const char* p, const char* end) {
  char quote = 0;
  for (; p < end; p += 16) {
    const __m128i block = load16(p);
    unsigned mask = clip_mask(
        match_mask(block, '>') | match_mask(block, '"') | match_mask(block, '\''), p, end);
    while (mask != 0) {
      const char* hit = p + __builtin_ctz(mask);
      mask &= mask - 1;
      if (quote != 0) {
        if (*hit == quote) quote = 0;
      } else if (*hit == '>') {
        return hit;
      } else {
        quote = *hit;
      }
    }
  }
  return nullptr;
}

// Bit i set when byte i of the 32 bytes at p is c.
inline uint32_t match32(__m128i lo, __m128i hi, char c) {
  return match_mask(lo, c) | (match_mask(hi, c) << 16);
}

// The usual short tag, resolved from one 32-byte window at p (p[0] == '<'):
// sets close to the tag's '>' and returns true. False when the tag does not
// end inside the window, or when quotes make the first '>' ambiguous (a
// single quote before it, or an odd number of double quotes), for the
// caller's general path.
inline bool short_tag(const char* p, const char* end, const char*& close) {
  const __m128i lo = load16(p);
  const __m128i hi = load16(p + 16);
  const ptrdiff_t left = end - p;
  const uint32_t valid = left >= 32 ? ~uint32_t{0} : (uint32_t{1} << left) - 1u;
  const uint32_t gt = match32(lo, hi, '>') & valid;
  if (gt == 0) return false;
  const uint32_t before = (gt & (0u - gt)) - 1u;  // the bits below the first '>'
  const uint32_t quotes = match32(lo, hi, '"') & before;
  if ((match32(lo, hi, '\'') & before) != 0 || __builtin_parity(quotes) != 0) return false;
  close = p + __builtin_ctz(gt);
  return true;
}

#else  // portable fallback

inline bool short_tag(const char*, const char*, const char*&) { return false; }

inline const char* find_either(const char* p, const char* end, char a, char b) {
  while (p < end && *p != a && *p != b) ++p;
  return p;
}

inline const char* find_markup_plain(const char* p, const char* end, bool& plain) {
  for (; p < end && *p != '<' && *p != '&'; ++p) {
    if ((static_cast<uint8_t>(*p) & 0x80) != 0 || *p == '_') plain = false;
  }
  return p;
}

inline const char* find_tag_end(const char* p, const char* end) {
  char quote = 0;
  for (; p < end; ++p) {
    const char c = *p;
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '>') {
      return p;
    } else if (c == '"' || c == '\'') {
      quote = c;
    }
  }
  return nullptr;
}

#endif

// A position at or before limit (and not before begin) that does not cut a
// UTF-8 sequence in two: when the bytes just before limit start a sequence
// that continues past it, the cut moves back to that sequence's first byte.
// Cutting there leaves every piece decoding exactly as the whole would.
inline const char* utf8_safe_cut(const char* begin, const char* limit) {
  for (int back = 1; back <= 3 && limit - back >= begin; ++back) {
    const auto byte = static_cast<uint8_t>(limit[-back]);
    if ((byte & 0xC0) == 0x80) continue;  // continuation byte: look further back
    int length = 1;
    if (byte >= 0xF0) {
      length = 4;
    } else if (byte >= 0xE0) {
      length = 3;
    } else if (byte >= 0xC0) {
      length = 2;
    }
    return length > back ? limit - back : limit;
  }
  return limit;
}

}  // namespace lumacel::xml::scan
