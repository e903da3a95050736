// Reads a part ahead on a thread of its own: while the loading thread parses
// one buffer, the next ones are inflated into a small ring, so a sheet load
// takes about the longer of inflating and parsing rather than their sum.
// The loading thread stays the only writer of the store; this thread only
// fills buffers.
//
// The bytes, the end and any error arrive exactly as reading the inner
// source directly would give them: an error after the bytes before it.
// Destroying the source stops the thread, which ends after at most one more
// read of the inner source. When the thread cannot be started, reads go to
// the inner source directly.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "xml/xml_tokenizer.h"

namespace lumacel {

class ReadAheadSource final : public xml::Source {
 public:
  // buffers of buffer_bytes each (both at least 1).
  ReadAheadSource(std::unique_ptr<xml::Source> inner, size_t buffer_bytes, size_t buffers);
  ~ReadAheadSource() override;
  ReadAheadSource(const ReadAheadSource&) = delete;
  ReadAheadSource& operator=(const ReadAheadSource&) = delete;

  Result<size_t, std::string> read(std::span<uint8_t> out) override;

 private:
  struct Buffer {
    std::vector<uint8_t> bytes;
    size_t size = 0;
  };

  void fill_ahead();

  std::unique_ptr<xml::Source> inner_;
  std::vector<Buffer> ring_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_: filled buffers run from head_ for filled_ buffers;
  // the consumer owns the head one while filled_ > 0, the thread the one at
  // (head_ + filled_) while it reads.
  size_t head_ = 0;
  size_t filled_ = 0;
  bool ended_ = false;
  bool stop_ = false;
  std::optional<std::string> error_;
  size_t taken_ = 0;  // bytes of the head buffer already given out (consumer's)
  bool direct_ = false;
  std::thread thread_;
};

}  // namespace lumacel
