// Reads a record whose data goes on in CONTINUE records (the shared-string
// table, long formula strings) as one run of bytes, with the one rule that
// differs from plain concatenation: when a string's characters go on into
// the next record, that record starts with an option byte that says whether
// the rest of the characters are 8-bit or 16-bit.
//
// Every read reports whether the data held enough bytes; nothing is read
// past the last piece.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lumacel::xls {

class PieceReader {
 public:
  explicit PieceReader(std::vector<std::span<const uint8_t>> pieces);

  bool read_u8(uint8_t& value);
  bool read_u16(uint16_t& value);
  bool read_u32(uint32_t& value);
  bool skip(uint64_t count);

  // Reads count characters, 16-bit when wide, else 8-bit (Latin-1), and
  // appends them to out as UTF-8.
  bool read_characters(uint32_t count, bool wide, std::string& out);

  // Bytes left in all pieces.
  uint64_t remaining() const;

 private:
  // Moves to the next piece that holds a byte; false when none does.
  bool next_nonempty_piece();
  size_t left_in_piece() const { return pieces_[piece_].size() - at_; }

  std::vector<std::span<const uint8_t>> pieces_;
  size_t piece_ = 0;
  size_t at_ = 0;
  std::u16string units_;  // scratch for read_characters
};

// An Excel 97 string header: character count, then an option byte (bit 0:
// 16-bit characters; bit 2: extended data follows; bit 3: formatting runs
// follow), then the counts of those optional parts.
struct UnicodeStringHeader {
  uint32_t characters = 0;
  bool wide = false;
  uint16_t runs = 0;
  uint32_t extended_bytes = 0;
};

// Reads a whole string of that form (16-bit character count when
// long_count, else 8-bit) with its formatting runs and extended data
// stepped over. False when the data ends early.
bool read_unicode_string(PieceReader& reader, bool long_count, std::string& out);

}  // namespace lumacel::xls
