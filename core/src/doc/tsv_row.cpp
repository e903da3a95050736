#include "doc/tsv_row.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace lumacel {

namespace {

bool needs_quotes(std::string_view text) {
  return text.find_first_of("\"\t\n\r") != std::string_view::npos;
}

}  // namespace

void append_tsv_field(std::string& out, std::string_view text) {
  if (!needs_quotes(text)) {
    out += text;
    return;
  }
  out += '"';
  for (char ch : text) {
    if (ch == '"') out += '"';
    out += ch;
  }
  out += '"';
}

void append_raw_number(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "#NUM!";
    return;
  }
  // The longest fixed form is the smallest subnormal: "0." then 323 zeros
  // and a 5, plus a sign.
  std::array<char, 400> buffer;
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                     std::chars_format::fixed);
  out.append(buffer.data(), written.ptr);
}

uint64_t append_tsv_row(std::string& out, const SheetStore& store, const CellRenderer& renderer,
                        uint32_t row, uint32_t c0, uint32_t last_col, const TsvOptions& options) {
  const std::vector<uint32_t>& hidden = store.hidden_cols();
  std::string text;
  uint64_t cells = 0;
  for (uint64_t col = c0; col <= last_col; ++col) {
    const auto c = static_cast<uint32_t>(col);
    if (options.skip_hidden_cols && std::binary_search(hidden.begin(), hidden.end(), c)) continue;
    if (cells != 0) out += '\t';
    ++cells;
    const StoredCell cell = store.get_cell(row, c);
    if (!cell.exists()) continue;
    if (options.raw && cell.cell_tag() == CellTag::Number) {
      append_raw_number(out, cell.number);
      continue;
    }
    text.clear();
    renderer.render(cell, store.strings(), text);
    append_tsv_field(out, text);
  }
  out += "\r\n";
  return cells;
}

}  // namespace lumacel
