// The names of the open elements, innermost last, so that each end tag can be
// checked against its start tag with one short compare.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

#include "xml/byte_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumacel::xml {

class OpenElements {
 public:
  // Bytes that must stay readable past a name handed to push() and past the
  // bytes handed to innermost_starts().
  static constexpr size_t kSlack = 16;

  size_t depth() const { return depth_; }
  // Bytes held for the open elements.
  size_t bytes() const { return used_; }

  std::string_view innermost() const {
    return std::string_view(names_.data() + top_begin_, top_length_);
  }

  // One record per open element, back to back in one byte array: where the
  // enclosing element's name starts, then the name itself.
  LUMACEL_XML_HOT void push(std::string_view name) {
    const size_t needed = used_ + sizeof(size_t) + name.size() + kSlack;
    if (needed > names_.size()) names_.resize(std::max(names_.size() * 2, needed + 256));
    char* record = names_.data() + used_;
    std::memcpy(record, &top_begin_, sizeof(size_t));
    char* out = record + sizeof(size_t);
    if (name.size() <= kSlack) {
      std::memcpy(out, name.data(), kSlack);  // one fixed-size copy for short names
    } else {
      std::memcpy(out, name.data(), name.size());
    }
    top_begin_ = used_ + sizeof(size_t);
    top_length_ = name.size();
    used_ = top_begin_ + name.size();
    ++depth_;
  }

  // Only with depth() > 0.
  LUMACEL_XML_HOT void pop() {
    const size_t record = top_begin_ - sizeof(size_t);
    std::memcpy(&top_begin_, names_.data() + record, sizeof(size_t));
    used_ = record;
    top_length_ = record - top_begin_;  // the enclosing name ends where this record began
    --depth_;
  }

  // True when the bytes at p start with the innermost name. kSlack bytes at
  // p must be readable even past the valid data (the buffer padding).
  bool innermost_starts(const char* p) const {
#if defined(__SSE2__)
    if (top_length_ <= kSlack) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i b =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(names_.data() + top_begin_));
      const auto equal = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
      const unsigned wanted = (1u << top_length_) - 1u;
      return (equal & wanted) == wanted;
    }
#endif
    return std::memcmp(p, names_.data() + top_begin_, top_length_) == 0;
  }

 private:
  std::vector<char> names_;  // the records, then at least kSlack spare bytes
  size_t used_ = 0;
  size_t depth_ = 0;
  size_t top_begin_ = 0;     // where the innermost name starts in names_
  size_t top_length_ = 0;
};

}  // namespace lumacel::xml
