/*
 * Turns UTF-16 bytes pulled from another Source into UTF-8, one code point at a time. read first
 * drains what the previous call spilled, then forms 16-bit units from in_, joins surrogate pairs
 * through high_ and hands each code point to emit, while refill tops up in_ when fewer than two
 * bytes are left. high_ and the spill outlive a call, so a pair or a UTF-8 sequence may straddle
 * two reads.
 */
#include "xml/utf16_source.h"

#include <algorithm>
#include <cstring>

namespace lumacel::xml {

namespace {

constexpr size_t kRawBuffer = 64 * 1024;
constexpr char32_t kReplacement = 0xFFFD;

bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Needs room for four bytes at out. U+20AC takes the three-byte branch and gives E2 82 AC.
size_t encode_utf8(char32_t cp, uint8_t* out) {
  if (cp < 0x80) {
    out[0] = static_cast<uint8_t>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<uint8_t>(0xC0 | (cp >> 6));
    out[1] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<uint8_t>(0xE0 | (cp >> 12));
    out[1] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<uint8_t>(0xF0 | (cp >> 18));
  out[1] = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
  return 4;
}

}  // namespace

Utf16Start detect_utf16(std::span<const uint8_t> head) {
  if (head.size() < 2) return {};
  if (head[0] == 0xFE && head[1] == 0xFF) return {Utf16Order::BigEndian, 2};
  if (head[0] == 0xFF && head[1] == 0xFE) return {Utf16Order::LittleEndian, 2};
  if (head[0] == 0x00 && head[1] == '<') return {Utf16Order::BigEndian, 0};
  if (head[0] == '<' && head[1] == 0x00) return {Utf16Order::LittleEndian, 0};
  return {};
}

Utf16Source::Utf16Source(Source& raw, Utf16Order order, std::span<const uint8_t> already_read)
    : raw_(raw),
      big_endian_(order == Utf16Order::BigEndian),
      in_(std::max(kRawBuffer, already_read.size())) {
  // The bytes are copied because Tokenizer passes a view of its own buffer, which it then fills
  // again.
  std::copy(already_read.begin(), already_read.end(), in_.begin());
  in_end_ = already_read.size();
}

bool Utf16Source::refill() {
  // read calls this with at most one unread byte, so the move leaves room even when already_read
  // filled in_. A full buffer would offer raw an empty span, and the resulting 0 would pass for
  // the end of input.
  if (in_begin_ > 0) {
    std::memmove(in_.data(), in_.data() + in_begin_, in_end_ - in_begin_);
    in_end_ -= in_begin_;
    in_begin_ = 0;
  }
  auto got = raw_.read(std::span<uint8_t>(in_.data() + in_end_, in_.size() - in_end_));
  if (!got) {
    error_ = std::move(got).error();
    return false;
  }
  if (*got == 0) raw_done_ = true;
  in_end_ += std::min(*got, in_.size() - in_end_);
  return true;
}

void Utf16Source::emit(char32_t code_point, std::span<uint8_t> out, size_t& n) {
  uint8_t bytes[4];
  const size_t length = encode_utf8(code_point, bytes);
  const size_t direct = std::min(length, out.size() - n);
  std::memcpy(out.data() + n, bytes, direct);
  n += direct;
  // This overwrites the spill, so read calls emit only once it is drained. U+20AC with one byte of
  // room writes E2 and spills 82 AC.
  spill_begin_ = 0;
  spill_end_ = length - direct;
  std::memcpy(spill_.data(), bytes + direct, spill_end_);
}

Result<size_t, std::string> Utf16Source::read(std::span<uint8_t> out) {
  size_t n = 0;
  while (spill_begin_ < spill_end_ && n < out.size()) out[n++] = spill_[spill_begin_++];
  while (n < out.size() && spill_begin_ == spill_end_) {
    if (in_end_ - in_begin_ < 2) {
      if (!raw_done_) {
        if (!refill()) return fail(error_);
        // Trying again instead of returning keeps a result of 0 from meaning "no whole unit yet".
        continue;
      }
      // The end: what is left of a character cannot be completed.
      if (in_end_ - in_begin_ == 1 || high_ != 0) {
        in_begin_ = in_end_;
        high_ = 0;
        emit(kReplacement, out, n);
        continue;
      }
      break;
    }
    const uint8_t* p = in_.data() + in_begin_;
    const auto unit = static_cast<char16_t>(big_endian_ ? (p[0] << 8) | p[1] : (p[1] << 8) | p[0]);
    if (high_ != 0) {
      if (is_low_surrogate(unit)) {
        in_begin_ += 2;
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        const char32_t cp = 0x10000 + ((static_cast<char32_t>(high_) - 0xD800) << 10) +
                            (static_cast<char32_t>(unit) - 0xDC00);
        high_ = 0;
        emit(cp, out, n);
      } else {
        // The high half stands alone; this unit is read on its own next.
        high_ = 0;
        // in_begin_ has not moved: D83D 0041 gives U+FFFD, then "A" on the next pass.
        emit(kReplacement, out, n);
      }
      continue;
    }
    in_begin_ += 2;
    if (is_high_surrogate(unit)) {
      high_ = unit;
    } else {
      emit(is_low_surrogate(unit) ? kReplacement : char32_t{unit}, out, n);
    }
  }
  return n;
}

}  // namespace lumacel::xml
