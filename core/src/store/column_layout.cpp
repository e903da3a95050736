#include "store/column_layout.h"

#include <algorithm>
#include <bit>
#include <iterator>

namespace lumacel {

size_t ColumnLayout::memory_bytes() const {
  return sizeof(ColumnLayout) + hidden_.capacity() * sizeof(uint32_t) +
         hidden_bits_.capacity() * sizeof(uint64_t) + widths_.capacity() * sizeof(ColumnWidth);
}

void ColumnLayoutBuilder::add(uint32_t first, uint32_t last, bool hidden, bool has_width,
                              float width, uint32_t max_col) {
  if (last < first || first > max_col) return;
  last = std::min(last, max_col);
  if (hidden) {
    if (hidden_bits_.empty()) hidden_bits_.resize(max_col / 64 + 1);
    // Whole words at a time: a record spanning the sheet is 256 stores.
    for (uint32_t word = first / 64; word <= last / 64; ++word) {
      const uint32_t lo = word == first / 64 ? first % 64 : 0;
      const uint32_t hi = word == last / 64 ? last % 64 : 63;
      const uint64_t mask = (~uint64_t{0} >> (63 - hi)) & (~uint64_t{0} << lo);
      if ((hidden_bits_[word] & mask) != mask) changed_ = true;
      hidden_bits_[word] |= mask;
    }
  }
  if (has_width) {
    set_width(first, last, width);
    changed_ = true;
  }
}

// Cuts the spans overlapping first..last back to what lies outside it, then
// inserts the new span. Every span erased was inserted once, so the cost is
// amortised O(log n) per record.
void ColumnLayoutBuilder::set_width(uint32_t first, uint32_t last, float width) {
  auto it = widths_.lower_bound(first);
  if (it != widths_.begin()) {
    auto before = std::prev(it);
    if (before->second.last >= first) {
      const Span old = before->second;
      before->second.last = first - 1;  // before starts below first
      if (old.last > last) widths_.emplace(last + 1, Span{old.last, old.width});
    }
  }
  it = widths_.lower_bound(first);
  while (it != widths_.end() && it->first <= last) {
    const Span old = it->second;
    it = widths_.erase(it);
    if (old.last > last) {
      widths_.emplace(last + 1, old);
      break;
    }
  }
  widths_.emplace(first, Span{last, width});
}

std::shared_ptr<const ColumnLayout> ColumnLayoutBuilder::build() {
  auto layout = std::make_shared<ColumnLayout>();
  layout->hidden_bits_ = hidden_bits_;
  for (size_t word = 0; word < hidden_bits_.size(); ++word) {
    for (uint64_t bits = hidden_bits_[word]; bits != 0; bits &= bits - 1) {
      layout->hidden_.push_back(static_cast<uint32_t>(word * 64 + std::countr_zero(bits)));
    }
  }
  layout->widths_.reserve(widths_.size());
  for (const auto& [first, span] : widths_) {
    layout->widths_.push_back(ColumnWidth{first, span.last, span.width});
  }
  changed_ = false;
  return layout;
}

}  // namespace lumacel
