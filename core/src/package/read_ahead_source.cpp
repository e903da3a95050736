#include "package/read_ahead_source.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <system_error>

namespace lumacel {

ReadAheadSource::ReadAheadSource(std::unique_ptr<xml::Source> inner, size_t buffer_bytes,
                                 size_t buffers)
    : inner_(std::move(inner)), ring_(std::max<size_t>(buffers, 1)) {
  for (Buffer& buffer : ring_) buffer.bytes.resize(std::max<size_t>(buffer_bytes, 1));
  try {
    thread_ = std::thread([this] { fill_ahead(); });
  } catch (const std::system_error&) {
    direct_ = true;
    ring_.clear();
  }
}

ReadAheadSource::~ReadAheadSource() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void ReadAheadSource::fill_ahead() {
  for (;;) {
    Buffer* buffer = nullptr;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stop_ || filled_ < ring_.size(); });
      if (stop_) return;
      buffer = &ring_[(head_ + filled_) % ring_.size()];
    }
    Result<size_t, std::string> got = size_t{0};
    try {
      got = inner_->read(buffer->bytes);
    } catch (const std::exception& e) {
      got = fail(std::string("read failed: ") + e.what());
    } catch (...) {
      got = fail(std::string("read failed"));
    }
    {
      const std::lock_guard lock(mutex_);
      if (!got) {
        error_ = std::move(got).error();
        ended_ = true;
      } else if (*got == 0) {
        ended_ = true;
      } else {
        buffer->size = *got;
        ++filled_;
      }
    }
    changed_.notify_all();
    if (!got || *got == 0) return;
  }
}

Result<size_t, std::string> ReadAheadSource::read(std::span<uint8_t> out) {
  if (direct_) return inner_->read(out);
  if (out.empty()) return size_t{0};
  Buffer* buffer = nullptr;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return filled_ > 0 || ended_; });
    if (filled_ == 0) {
      if (error_) return fail(*error_);
      return size_t{0};
    }
    buffer = &ring_[head_];
  }
  // The head buffer is this thread's until it is handed back below.
  const size_t n = std::min(out.size(), buffer->size - taken_);
  std::memcpy(out.data(), buffer->bytes.data() + taken_, n);
  taken_ += n;
  if (taken_ == buffer->size) {
    taken_ = 0;
    {
      const std::lock_guard lock(mutex_);
      head_ = (head_ + 1) % ring_.size();
      --filled_;
    }
    changed_.notify_all();
  }
  return n;
}

}  // namespace lumacel
