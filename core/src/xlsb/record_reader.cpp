#include "xlsb/record_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace lumacel::xlsb {

namespace {

constexpr size_t kFirstRecordBuffer = 4 * 1024;

}  // namespace

RecordReader::RecordReader(xml::Source& source, size_t buffer_size)
    : source_(source), buffer_(std::max<size_t>(buffer_size, 16)) {
  record_.reserve(kFirstRecordBuffer);
}

ReadResult<void> RecordReader::refill() {
  pos_ = 0;
  end_ = 0;
  auto n = source_.read(std::span<uint8_t>(buffer_));
  if (!n) return fail(ReadError::zip(std::move(n).error()));
  end_ = *n;
  return {};
}

ReadResult<bool> RecordReader::byte(uint8_t& out) {
  if (pos_ == end_) {
    LUMACEL_TRY(refill());
    if (end_ == 0) return false;
  }
  out = buffer_[pos_++];
  return true;
}

ReadResult<bool> RecordReader::next_slow(Record& record) {
  uint8_t b = 0;
  auto got = byte(b);
  if (!got) return got;
  if (!*got) return false;  // the part ends between records
  uint32_t type = b;
  if ((type & 0x80) != 0) {
    got = byte(b);
    if (!got) return got;
    if (!*got) return fail(record_too_short());
    type = (type & 0x7F) | ((b & 0x7Fu) << 7);
  }
  uint32_t size = 0;
  for (int shift = 0; shift < 28; shift += 7) {
    got = byte(b);
    if (!got) return got;
    if (!*got) return fail(record_too_short());
    size |= (b & 0x7Fu) << shift;
    if ((b & 0x80) == 0) break;
  }
  record.type = static_cast<uint16_t>(type);
  if (end_ - pos_ >= size) {
    record.data = std::span<const uint8_t>(buffer_.data() + pos_, size);
    pos_ += size;
    return true;
  }
  return gather(record, size);
}

ReadResult<bool> RecordReader::gather(Record& record, uint32_t size) {
  size_t copied = 0;
  record_.clear();
  while (copied < size) {
    if (pos_ == end_) {
      LUMACEL_TRY(refill());
      if (end_ == 0) return fail(record_too_short());
    }
    const size_t n = std::min<size_t>(end_ - pos_, size - copied);
    if (record_.size() < copied + n) {
      // Grow with the bytes that really arrived (doubling), never straight
      // to the declared size.
      record_.resize(std::min<size_t>(size, std::max(copied + n, 2 * record_.size())));
    }
    std::memcpy(record_.data() + copied, buffer_.data() + pos_, n);
    pos_ += n;
    copied += n;
  }
  record.data = std::span<const uint8_t>(record_.data(), size);
  return true;
}

}  // namespace lumacel::xlsb
