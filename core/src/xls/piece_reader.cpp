/*
 * Reads numbers and strings from a list of byte pieces as if they were joined. All reads share one
 * position, a piece index and an offset in it, and move to the next piece only when the current
 * one is used up. A failed read may already have consumed bytes, so the position is not restored.
 * The string reader takes the header fields in their stored order, then the characters, then skips
 * what trails them.
 */
#include "xls/piece_reader.h"

#include <algorithm>

#include "xls/text_decoding.h"

namespace lumacel::xls {

PieceReader::PieceReader(std::vector<std::span<const uint8_t>> pieces)
    : pieces_(std::move(pieces)) {
  // Keeps at least one piece, so that indexing the current piece is valid even for an empty list.
  if (pieces_.empty()) pieces_.emplace_back();
}

bool PieceReader::next_nonempty_piece() {
  while (piece_ + 1 < pieces_.size()) {
    ++piece_;
    at_ = 0;
    if (!pieces_[piece_].empty()) return true;
  }
  return false;
}

bool PieceReader::read_u8(uint8_t& value) {
  if (left_in_piece() == 0 && !next_nonempty_piece()) return false;
  value = pieces_[piece_][at_++];
  return true;
}

bool PieceReader::read_u16(uint16_t& value) {
  uint8_t low = 0;
  uint8_t high = 0;
  // Goes byte by byte because the two bytes may lie in different pieces.
  if (!read_u8(low) || !read_u8(high)) return false;
  value = static_cast<uint16_t>(low | (high << 8));
  return true;
}

bool PieceReader::read_u32(uint32_t& value) {
  uint16_t low = 0;
  uint16_t high = 0;
  if (!read_u16(low) || !read_u16(high)) return false;
  value = low | (static_cast<uint32_t>(high) << 16);
  return true;
}

bool PieceReader::skip(uint64_t count) {
  while (count > 0) {
    if (left_in_piece() == 0 && !next_nonempty_piece()) return false;
    const uint64_t step = std::min<uint64_t>(count, left_in_piece());
    at_ += static_cast<size_t>(step);
    count -= step;
  }
  return true;
}

uint64_t PieceReader::remaining() const {
  uint64_t total = left_in_piece();
  for (size_t i = piece_ + 1; i < pieces_.size(); ++i) total += pieces_[i].size();
  return total;
}

// Copies as many characters as the current piece holds, then goes on in the next. With 5 wide
// characters wanted and 6 bytes left, it takes 3; if the next option byte has bit 0 clear, the
// other 2 take one byte each.
bool PieceReader::read_characters(uint32_t count, bool wide, std::string& out) {
  units_.clear();
  while (count > 0) {
    if (left_in_piece() == 0) {
      // The characters go on in the next record, behind its option byte.
      if (!next_nonempty_piece()) return false;
      // The width can change here, so it is set anew for each piece.
      wide = (pieces_[piece_][at_++] & 0x01) != 0;
      continue;
    }
    const std::span<const uint8_t> piece = pieces_[piece_];
    const size_t width = wide ? 2 : 1;
    const size_t fit = std::min<size_t>(count, left_in_piece() / width);
    if (fit == 0) return false;  // half a 16-bit character before the record ends
    for (size_t i = 0; i < fit; ++i) {
      const size_t at = at_ + i * width;
      units_.push_back(wide ? static_cast<char16_t>(piece[at] | (piece[at + 1] << 8))
                            : static_cast<char16_t>(piece[at]));
    }
    at_ += fit * width;
    count -= static_cast<uint32_t>(fit);
  }
  // Converted only once all units are gathered: a surrogate pair split between pieces stays
  // together, and out is untouched on failure.
  append_utf16(out, units_);
  return true;
}

bool read_unicode_string(PieceReader& reader, bool long_count, std::string& out) {
  UnicodeStringHeader header;
  if (long_count) {
    uint16_t count = 0;
    if (!reader.read_u16(count)) return false;
    header.characters = count;
  } else {
    uint8_t count = 0;
    if (!reader.read_u8(count)) return false;
    header.characters = count;
  }
  uint8_t options = 0;
  if (!reader.read_u8(options)) return false;
  header.wide = (options & 0x01) != 0;
  if ((options & 0x08) != 0 && !reader.read_u16(header.runs)) return false;
  if ((options & 0x04) != 0 && !reader.read_u32(header.extended_bytes)) return false;
  if (!reader.read_characters(header.characters, header.wide, out)) return false;
  // Each run takes 4 bytes. The sum is 64-bit because a large extended size plus the runs can
  // exceed 32 bits.
  return reader.skip(uint64_t{header.runs} * 4 + header.extended_bytes);
}

}  // namespace lumacel::xls
