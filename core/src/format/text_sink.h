// A small stack buffer in front of the output string: rendering appends one
// character at a time, and the string's per-character bookkeeping costs more
// than the formatting itself. Internal to the renderer.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace lumacel::format_detail {

class TextSink {
 public:
  explicit TextSink(std::string& out) : out_(out) {}
  TextSink(const TextSink&) = delete;
  TextSink& operator=(const TextSink&) = delete;
  ~TextSink() { flush(); }

  void put(char c) {
    if (len_ == kSize) flush();
    buf_[len_++] = c;
  }
  void put_digit(int d) { put(static_cast<char>('0' + d)); }
  void put(std::string_view s) {
    if (s.size() > kSize - len_) {
      flush();
      if (s.size() > kSize) {
        out_.append(s);
        return;
      }
    }
    std::memcpy(buf_ + len_, s.data(), s.size());
    len_ += s.size();
  }
  void fill(char c, size_t n) {
    if (n <= 4) {
      for (; n > 0; --n) put(c);
      return;
    }
    while (n > 0) {
      if (len_ == kSize) flush();
      const size_t chunk = n < kSize - len_ ? n : kSize - len_;
      std::memset(buf_ + len_, c, chunk);
      len_ += chunk;
      n -= chunk;
    }
  }
  // n in decimal, zero-padded on the left to at least min_width digits.
  void put_padded(uint64_t n, size_t min_width) {
    if (n < 100 && min_width <= 2) {  // most date and time fields
      if (n >= 10 || min_width == 2) put(static_cast<char>('0' + n / 10));
      put(static_cast<char>('0' + n % 10));
      return;
    }
    char digits[20];
    size_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n > 0);
    if (min_width > count) fill('0', min_width - count);
    while (count > 0) put(digits[--count]);
  }
  // Room for up to n bytes (at most kSize) written straight into the buffer,
  // then kept by commit(count): a piece made in place, not copied in.
  char* reserve(size_t n) {
    if (kSize - len_ < n) flush();
    return buf_ + len_;
  }
  void commit(size_t count) { len_ += count; }
  // Bytes of the output so far, buffered ones included.
  size_t written() const { return out_.size() + len_; }
  void flush() {
    out_.append(buf_, len_);
    len_ = 0;
  }

 private:
  static constexpr size_t kSize = 128;
  std::string& out_;
  char buf_[kSize];
  size_t len_ = 0;
};

}  // namespace lumacel::format_detail
