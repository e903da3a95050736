#include "query/block_scan.h"

#include <algorithm>

#include "format/general_form.h"
#include "format/render_number.h"

namespace lumacel {

// ---- DateMemo ---------------------------------------------------------------

size_t DateMemo::hash(uint64_t bits, uint16_t style) {
  uint64_t z = bits ^ (uint64_t{style} << 48) ^ 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<size_t>(z ^ (z >> 31));
}

uint8_t DateMemo::find(uint64_t bits, uint16_t style) const {
  if (slots_.empty()) return 0;
  const size_t mask = slots_.size() - 1;
  const uint32_t key = (uint32_t{style} + 1) << 1;
  for (size_t i = hash(bits, style) & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.tag == 0) return 0;
    if (slot.bits == bits && (slot.tag & ~1u) == key) return (slot.tag & 1) ? 2 : 1;
  }
}

void DateMemo::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.tag == 0) continue;
    const auto style = static_cast<uint16_t>((slot.tag >> 1) - 1);
    size_t i = hash(slot.bits, style) & mask;
    while (slots_[i].tag != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

void DateMemo::insert(uint64_t bits, uint16_t style, bool matched) {
  if (size_ >= kLimit) return;
  // Kept at most half full, so probes stay short.
  if ((size_ + 1) * 2 > slots_.size()) grow();
  const size_t mask = slots_.size() - 1;
  const uint32_t key = (uint32_t{style} + 1) << 1;
  size_t i = hash(bits, style) & mask;
  while (slots_[i].tag != 0) {
    if (slots_[i].bits == bits && (slots_[i].tag & ~1u) == key) return;
    i = (i + 1) & mask;
  }
  slots_[i] = Slot{bits, key | (matched ? 1u : 0u)};
  ++size_;
}

// ---- the scans --------------------------------------------------------------

bool hidden_rows_of_block(const SheetStore& store, uint32_t block_number, RowBitmap& rows) {
  const std::vector<uint32_t>& hidden = store.hidden_rows();
  const uint32_t first = block_number * BLOCK_ROWS;
  auto it = std::lower_bound(hidden.begin(), hidden.end(), first);
  if (it == hidden.end() || *it >= first + BLOCK_ROWS) return false;
  rows.clear();
  for (; it != hidden.end() && *it < first + BLOCK_ROWS; ++it) rows.set(*it - first);
  return true;
}

namespace scan_detail {

bool number_matches(const Matcher& matcher, const StyleTest& style, uint16_t style_index,
                    uint64_t bits, ScanMemo& memo) {
  if (style.is_date) {
    if (const uint8_t known = memo.dates.find(bits, style_index)) return known == 2;
  }
  const double value = std::bit_cast<double>(bits);
  if (!style.format) {
    // The General form, the commonest by far, on the stack.
    char shown[kMaxGeneralLength];
    return matcher.number_text_matches(std::string_view(shown, write_general(shown, value)));
  }
  memo.shown.clear();
  append_number(memo.shown, *style.format, value, matcher.date1904());
  const bool matched = matcher.number_text_matches(memo.shown);
  if (style.is_date) memo.dates.insert(bits, style_index, matched);
  return matched;
}

bool pooled_matches(const Matcher& matcher, const StringPool& strings, uint32_t index,
                    ScanMemo& memo) {
  // A sheet's own strings are interned, so a repeated text is tested once.
  if (index >= memo.pooled.size()) {
    if (index >= strings.size()) return matcher.text_matches("");
    memo.pooled.resize(strings.size(), 0);
  }
  uint8_t& known = memo.pooled[index];
  if (known == 0) known = matcher.text_matches(strings.text(index)) ? 2 : 1;
  return known == 2;
}

}  // namespace scan_detail

size_t find_in_chunk(const ChunkScan& scan, const ColumnChunk& chunk, uint32_t first_row,
                     uint32_t col, ScanMemo& memo, std::vector<CellHit>& hits) {
  const size_t before = hits.size();
  scan_chunk(
      scan, chunk, memo, [](uint32_t) { return true; },
      [&](uint32_t offset) { hits.push_back(CellHit{first_row + offset, col}); });
  return hits.size() - before;
}

void mark_in_chunk(const ChunkScan& scan, const ColumnChunk& chunk, ScanMemo& memo,
                   RowBitmap& rows) {
  scan_chunk(
      scan, chunk, memo, [&](uint32_t offset) { return !rows.test(offset); },
      [&](uint32_t offset) { rows.set(offset); });
}

}  // namespace lumacel
