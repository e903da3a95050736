/*
 * Serves positional reads from either a shared open file or an owned buffer behind one interface.
 * The two factories hand out const shared pointers, and neither read_at changes a member, so
 * callers share no read position. Both variants answer an offset at or past the end with zero
 * bytes rather than an error, and cut short a request that crosses the end.
 */
#include "cfb/byte_source.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace lumacel::cfb {

namespace {

class FileSource final : public ByteSource {
 public:
  FileSource(std::shared_ptr<const FileHandle> file, uint64_t file_size)
      : file_(std::move(file)), size_(file_size) {}

  uint64_t size() const override { return size_; }

  Result<size_t, std::string> read_at(uint64_t offset, std::span<uint8_t> out) const override {
    // The file may have grown since its size was taken; never read past the
    // size the caller gave, so every bound checked against it holds.
    if (offset >= size_) return size_t{0};
    // Cannot wrap, since offset is below size_ here. With size_ 1000 and offset 900, a 512-byte
    // request is cut to 100.
    const uint64_t available = size_ - offset;
    if (out.size() > available) out = out.first(static_cast<size_t>(available));
    return file_->read_at(offset, out);
  }

 private:
  std::shared_ptr<const FileHandle> file_;
  uint64_t size_;
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  uint64_t size() const override { return bytes_.size(); }

  Result<size_t, std::string> read_at(uint64_t offset, std::span<uint8_t> out) const override {
    if (offset >= bytes_.size() || out.empty()) return size_t{0};
    // Narrowing keeps the value, because offset has just been found smaller than the buffer's
    // size.
    const size_t start = static_cast<size_t>(offset);
    const size_t count = std::min(out.size(), bytes_.size() - start);
    std::memcpy(out.data(), bytes_.data() + start, count);
    return count;
  }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace

std::shared_ptr<const ByteSource> file_source(std::shared_ptr<const FileHandle> file,
                                              uint64_t file_size) {
  return std::make_shared<FileSource>(std::move(file), file_size);
}

std::shared_ptr<const ByteSource> memory_source(std::vector<uint8_t> bytes) {
  return std::make_shared<MemorySource>(std::move(bytes));
}

}  // namespace lumacel::cfb
