// Walks the records of a BIFF workbook stream: a 2-byte record number, a
// 2-byte data length, then the data. A record whose header or data runs past
// the end of the stream ends the walk (truncated() tells it apart from a
// clean end), so every record handed out lies wholly inside the stream.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lumacel::xls {

struct BiffRecord {
  uint16_t id = 0;
  uint64_t offset = 0;  // of the record header in the stream
  std::span<const uint8_t> data;
};

class RecordCursor {
 public:
  RecordCursor(std::span<const uint8_t> stream, uint64_t start);

  // The next record, or nothing at the end of the stream.
  std::optional<BiffRecord> next();

  // The data of the record just read by next() followed by the data of each
  // CONTINUE record that comes right after it; those are consumed.
  std::vector<std::span<const uint8_t>> take_continues(const BiffRecord& first);

  bool truncated() const { return truncated_; }

 private:
  std::optional<BiffRecord> peek() const;

  std::span<const uint8_t> stream_;
  uint64_t at_ = 0;
  bool truncated_ = false;
};

}  // namespace lumacel::xls
