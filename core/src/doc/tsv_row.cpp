#include "doc/tsv_row.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace lumacel {

namespace {

bool needs_quotes(std::string_view text) {
  // One pass over the bytes; find_first_of would search the set per byte.
  for (const char c : text) {
    if (c == '"' || c == '\t' || c == '\n' || c == '\r') return true;
  }
  return false;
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
  return append_tsv_row(out, store, renderer, row, c0, last_col, options, SharedTextLookup());
}

namespace {

// Appends one present cell's text as a field.
void append_cell(std::string& out, const StoredCell& cell, const SheetStore& store,
                 const CellRenderer& renderer, const TsvOptions& options,
                 const SharedTextLookup& shared) {
  if (options.raw && cell.cell_tag() == CellTag::Number) {
    append_raw_number(out, cell.number);
    return;
  }
  const size_t start = out.size();
  bool rendered = false;
  if (shared && cell.cell_tag() == CellTag::SharedString) {
    if (const auto found = shared(cell.index)) {
      // Through the style's text section, as the renderer shows it.
      renderer.render_text(cell, *found, out);
      rendered = true;
    }
  }
  // Rendered straight into out, and quoted afterwards in the rare case it
  // must be.
  if (!rendered) renderer.render(cell, store.strings(), out);
  if (needs_quotes(std::string_view(out).substr(start))) {
    const std::string text = out.substr(start);
    out.resize(start);
    append_tsv_field(out, text);
  }
}

// The columns c0 to last_col that a row writes.
std::vector<uint32_t> written_columns(const SheetStore& store, uint32_t c0, uint32_t last_col,
                                      const TsvOptions& options) {
  std::vector<uint32_t> cols;
  for (uint64_t col = c0; col <= last_col; ++col) {
    const auto c = static_cast<uint32_t>(col);
    if (options.skip_hidden_cols && store.is_col_hidden(c)) continue;
    cols.push_back(c);
  }
  return cols;
}

}  // namespace

uint64_t append_tsv_row(std::string& out, const SheetStore& store, const CellRenderer& renderer,
                        uint32_t row, uint32_t c0, uint32_t last_col, const TsvOptions& options,
                        const SharedTextLookup& shared) {
  uint64_t cells = 0;
  for (uint64_t col = c0; col <= last_col; ++col) {
    const auto c = static_cast<uint32_t>(col);
    if (options.skip_hidden_cols && store.is_col_hidden(c)) continue;
    if (cells != 0) out += '\t';
    ++cells;
    const StoredCell cell = store.get_cell(row, c);
    if (cell.exists()) append_cell(out, cell, store, renderer, options, shared);
  }
  out += "\r\n";
  return cells;
}

TsvRowWriter::TsvRowWriter(const SheetStore& store, const CellRenderer& renderer, uint32_t c0,
                           uint32_t last_col, const TsvOptions& options,
                           const SharedTextLookup& shared)
    : store_(store),
      renderer_(renderer),
      options_(options),
      shared_(shared),
      cursor_(store, written_columns(store, c0, last_col, options)) {}

uint64_t TsvRowWriter::append(std::string& out, uint32_t row) {
  cursor_.move_to(row);
  const size_t count = cursor_.cols().size();
  for (size_t k = 0; k < count; ++k) {
    if (k != 0) out += '\t';
    const StoredCell cell = cursor_.cell(k);
    if (cell.exists()) append_cell(out, cell, store_, renderer_, options_, shared_);
  }
  out += "\r\n";
  return count;
}

void append_widened_rows(std::string& out, std::string_view rows,
                         const std::vector<uint32_t>& row_ends, uint32_t extra_cols) {
  size_t begin = 0;
  for (const uint32_t end : row_ends) {
    out.append(rows.substr(begin, end - begin));
    out.append(extra_cols, '\t');
    out += "\r\n";
    begin = end + 2;
  }
}

}  // namespace lumacel
