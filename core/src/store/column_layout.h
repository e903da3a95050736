// A sheet's column layout: which columns are hidden and how wide columns are.
//
// Readers hand column records to a ColumnLayoutBuilder as they meet them;
// the store keeps an immutable ColumnLayout built from it, shared with every
// status answer so a poll never copies the lists.
//
// Records may overlap or repeat (Excel never writes that, a damaged or
// hostile file may): widths are an interval map where a later record
// replaces an earlier one over their overlap, and hidden columns are a set.
// Each record costs O(log n) amortised plus one word per 64 hidden columns,
// and the layout never holds more than one entry per column, so millions of
// records spanning the whole sheet stay cheap and bounded.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace lumacel {

struct ColumnWidth {
  uint32_t first = 0;
  uint32_t last = 0;
  float width = 0;  // character units
};

class ColumnLayout {
 public:
  // Hidden columns, ascending, each once.
  const std::vector<uint32_t>& hidden() const { return hidden_; }
  bool is_hidden(uint32_t col) const {
    return col / 64 < hidden_bits_.size() && ((hidden_bits_[col / 64] >> (col % 64)) & 1) != 0;
  }
  // Width ranges, ascending and disjoint.
  const std::vector<ColumnWidth>& widths() const { return widths_; }

  size_t memory_bytes() const;

 private:
  friend class ColumnLayoutBuilder;
  std::vector<uint32_t> hidden_;
  std::vector<uint64_t> hidden_bits_;
  std::vector<ColumnWidth> widths_;
};

class ColumnLayoutBuilder {
 public:
  // Columns first..last (0-based, inclusive). Nothing happens when last <
  // first or first is past max_col; last is clipped to max_col.
  void add(uint32_t first, uint32_t last, bool hidden, bool has_width, float width,
           uint32_t max_col);

  // Whether anything changed since the last build().
  bool changed() const { return changed_; }

  std::shared_ptr<const ColumnLayout> build();

 private:
  struct Span {
    uint32_t last = 0;
    float width = 0;
  };
  void set_width(uint32_t first, uint32_t last, float width);

  std::map<uint32_t, Span> widths_;  // keyed by first column; spans are disjoint
  std::vector<uint64_t> hidden_bits_;
  bool changed_ = false;
};

}  // namespace lumacel
