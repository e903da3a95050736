// Reading a part ahead on a thread of its own gives exactly what reading it
// directly gives: the same bytes in any read sizes, then the end, or an
// error after every byte before it; and it stops when dropped early.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "package/read_ahead_source.h"

namespace lumacel {
namespace {

// Gives text in pieces of 1 to 7 bytes, then the end or error_text.
class PieceSource final : public xml::Source {
 public:
  PieceSource(std::string text, std::string error_text = {})
      : text_(std::move(text)), error_(std::move(error_text)) {}

  Result<size_t, std::string> read(std::span<uint8_t> out) override {
    if (at_ == text_.size()) {
      if (!error_.empty()) return fail(error_);
      return size_t{0};
    }
    const size_t n = std::min({out.size(), size_t{1} + (at_ * 31) % 7, text_.size() - at_});
    std::copy_n(text_.data() + at_, n, out.data());
    at_ += n;
    return n;
  }

 private:
  std::string text_;
  std::string error_;
  size_t at_ = 0;
};

// Never ends; counts its reads.
class EndlessSource final : public xml::Source {
 public:
  explicit EndlessSource(std::atomic<int>& reads) : reads_(reads) {}
  Result<size_t, std::string> read(std::span<uint8_t> out) override {
    ++reads_;
    std::fill(out.begin(), out.end(), uint8_t{'x'});
    return out.size();
  }

 private:
  std::atomic<int>& reads_;
};

std::string pattern(size_t size) {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 13) % 26);
  return text;
}

struct Drained {
  std::string bytes;
  std::string error;
  bool ended = false;
};

// Reads source to its end or error with reads of out_size bytes.
Drained drain(xml::Source& source, size_t out_size) {
  Drained got;
  std::vector<uint8_t> out(out_size);
  for (;;) {
    auto n = source.read(out);
    if (!n) {
      got.error = n.error();
      return got;
    }
    if (*n == 0) {
      got.ended = true;
      // The end stays the end.
      auto again = source.read(out);
      if (!again || *again != 0) got.ended = false;
      return got;
    }
    got.bytes.append(reinterpret_cast<const char*>(out.data()), *n);
  }
}

TEST(ReadAheadSource, GivesTheSameBytesAndEndWhateverTheSizes) {
  const struct {
    size_t text;
    size_t buffer;
    size_t buffers;
    size_t out;
  } cases[] = {
      {0, 16, 4, 8},         // empty part
      {100'000, 5, 3, 1},    // reads smaller than the buffers
      {100'000, 5, 1, 64},   // one buffer, reads larger than it
      {70'001, 4096, 4, 9},  // the usual ring, a text not a multiple of anything
      {3, 1, 2, 3},
  };
  for (const auto& c : cases) {
    const std::string text = pattern(c.text);
    ReadAheadSource ahead(std::make_unique<PieceSource>(text), c.buffer, c.buffers);
    const Drained got = drain(ahead, c.out);
    EXPECT_EQ(got.bytes, text) << c.text << " bytes, buffers of " << c.buffer;
    EXPECT_TRUE(got.ended) << c.text << " bytes";
    EXPECT_EQ(got.error, "");
  }
}

TEST(ReadAheadSource, GivesAnErrorAfterEveryByteBeforeIt) {
  const std::string text = pattern(50'000);
  ReadAheadSource ahead(std::make_unique<PieceSource>(text, "bad block"), 64, 4);
  const Drained got = drain(ahead, 100);
  EXPECT_EQ(got.bytes, text);
  EXPECT_EQ(got.error, "bad block");
  EXPECT_FALSE(got.ended);
}

TEST(ReadAheadSource, DroppedEarlyStopsReadingAhead) {
  std::atomic<int> reads{0};
  {
    ReadAheadSource ahead(std::make_unique<EndlessSource>(reads), 8, 4);
    std::vector<uint8_t> out(3);
    auto n = ahead.read(out);
    ASSERT_TRUE(n);
    EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<long>(*n)),
              std::string(*n, 'x'));
  }
  // The ring holds four buffers: the thread cannot have read far beyond
  // them, and it has ended, so the count no longer moves.
  const int after = reads.load();
  EXPECT_LE(after, 6);
  EXPECT_EQ(reads.load(), after);
}

}  // namespace
}  // namespace lumacel
