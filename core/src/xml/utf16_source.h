// XML parts written in UTF-16. A few producers save a part (most often
// xl/workbook.xml) in UTF-16, with a byte-order mark or with only the XML
// declaration saying so. The tokenizer reads UTF-8 alone; when a document's
// first bytes show UTF-16 it reads the rest through a Utf16Source, which
// turns the 16-bit units into UTF-8 as they stream past, in fixed buffers,
// so a part of any size is transcoded once and never held whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "xml/xml_tokenizer.h"

namespace lumacel::xml {

enum class Utf16Order : uint8_t { None, BigEndian, LittleEndian };

struct Utf16Start {
  Utf16Order order = Utf16Order::None;
  size_t mark = 0;  // bytes of the byte-order mark to step over (0 or 2)
};

// What a document's first bytes say: FE FF or FF FE (a byte-order mark), or
// "<" as a 16-bit unit (00 3C, 3C 00) where an XML declaration or the root
// element starts. Anything else (UTF-8 with or without its mark, ASCII) is
// None. Needs the first two bytes; fewer give None.
Utf16Start detect_utf16(std::span<const uint8_t> head);

// Reads UTF-16 from raw and hands it on as UTF-8. `already_read` holds
// bytes taken from raw before (after the byte-order mark), which come first.
// An unpaired surrogate, and an odd byte at the end, become U+FFFD; errors of
// raw are passed on unchanged.
class Utf16Source final : public Source {
 public:
  Utf16Source(Source& raw, Utf16Order order, std::span<const uint8_t> already_read);

  Result<size_t, std::string> read(std::span<uint8_t> out) override;

 private:
  // Moves the unread bytes to the front and reads more after them. False
  // with error_ set when raw fails.
  bool refill();
  // Puts one code point into out at n, keeping what does not fit for the
  // next read.
  void emit(char32_t code_point, std::span<uint8_t> out, size_t& n);

  Source& raw_;
  const bool big_endian_;
  std::vector<uint8_t> in_;  // raw UTF-16 bytes
  size_t in_begin_ = 0;
  size_t in_end_ = 0;
  bool raw_done_ = false;
  char16_t high_ = 0;  // a high surrogate waiting for its low half
  std::array<uint8_t, 4> spill_{};  // UTF-8 bytes that did not fit out
  size_t spill_begin_ = 0;
  size_t spill_end_ = 0;
  std::string error_;
};

}  // namespace lumacel::xml
