/*
 * Steps through a stream record by record, each move being 4 header bytes plus the data length.
 * Peeking leaves the position alone, which lets the continuation loop stop before a foreign record
 * and leave it for the following read.
 */
#include "xls/record_cursor.h"

#include "util/little_endian.h"
#include "xls/record_ids.h"

namespace lumacel::xls {


RecordCursor::RecordCursor(std::span<const uint8_t> stream, uint64_t start)
    : stream_(stream), at_(start) {}

std::optional<BiffRecord> RecordCursor::peek() const {
  if (at_ >= stream_.size()) return std::nullopt;
  if (stream_.size() - at_ < 4) return std::nullopt;
  const uint16_t id = load_u16(stream_, at_);
  const uint16_t length = load_u16(stream_, at_ + 2);
  // Subtracts from the bytes left, at least 4 here, so nothing wraps.
  if (stream_.size() - at_ - 4 < length) return std::nullopt;
  return BiffRecord{id, at_, stream_.subspan(at_ + 4, length)};
}

std::optional<BiffRecord> RecordCursor::next() {
  auto record = peek();
  if (!record) {
    if (at_ < stream_.size()) truncated_ = true;
    // Jumps to the end, so later calls also return nothing.
    at_ = stream_.size();
    return std::nullopt;
  }
  at_ += 4 + record->data.size();
  return record;
}

std::vector<std::span<const uint8_t>> RecordCursor::take_continues(const BiffRecord& first) {
  std::vector<std::span<const uint8_t>> pieces{first.data};
  while (auto following = peek()) {
    if (following->id != record::kContinue) break;
    pieces.push_back(following->data);
    at_ += 4 + following->data.size();
  }
  return pieces;
}

}  // namespace lumacel::xls
