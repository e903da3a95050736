#include "doc/tsv_row.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "format/general_form.h"
#include "format/number_plan.h"

namespace lumacel {

namespace {

// Whether any byte of w is b.
constexpr bool has_byte(uint64_t w, uint8_t b) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  const uint64_t x = w ^ (kOnes * b);
  return ((x - kOnes) & ~x & (kOnes << 7)) != 0;
}

bool needs_quotes(std::string_view text) {
  // Eight bytes at a time: most fields are ordinary words and numbers.
  const char* p = text.data();
  const char* const end = p + text.size();
  for (; end - p >= 8; p += 8) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if (has_byte(w, '"') || has_byte(w, '\t') || has_byte(w, '\n') || has_byte(w, '\r')) {
      return true;
    }
  }
  for (; p < end; ++p) {
    const char c = *p;
    if (c == '"' || c == '\t' || c == '\n' || c == '\r') return true;
  }
  return false;
}

// Appends text, already rendered into out from start on, quoted when it must
// be.
void quote_rendered(std::string& out, size_t start) {
  if (!needs_quotes(std::string_view(out).substr(start))) return;
  const std::string text = out.substr(start);
  out.resize(start);
  append_tsv_field(out, text);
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
  quote_rendered(out, start);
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
      formats_(renderer.formats()),
      cursor_(store, written_columns(store, c0, last_col, options)),
      styles_(cursor_.cols().size()) {}

const TsvRowWriter::ColumnStyle& TsvRowWriter::style_of(size_t k, uint16_t style) {
  ColumnStyle& known = styles_[k];
  if (known.style == style) return known;
  known.style = style;
  known.entry = formats_ != nullptr ? formats_->find(style) : nullptr;
  known.text_as_is =
      known.entry == nullptr || !known.entry->format || !known.entry->format->text_section;
  return known;
}

// Numbers as CellRenderer::render shows them, through the style's plan when
// it takes the value.
void TsvRowWriter::append_number(std::string& out, const StoredCell& cell,
                                 const ColumnStyle& style) {
  char buf[NumberPlan::kMaxText];
  const FormatTableEntry* entry = style.entry;
  if (entry == nullptr || !entry->format) {
    // General text is digits, a point, a sign and an exponent: never quoted.
    out.append(buf, write_general(buf, cell.number));
    return;
  }
  if (entry->plan) {
    uint8_t color = 0;
    if (const size_t n = entry->plan->write(buf, cell.number, renderer_.date1904(), color)) {
      const std::string_view text(buf, n);
      if (needs_quotes(text)) {
        append_tsv_field(out, text);
      } else {
        out.append(text);
      }
      return;
    }
  }
  const size_t start = out.size();
  lumacel::append_number(out, *entry->format, cell.number, renderer_.date1904());
  quote_rendered(out, start);
}

void TsvRowWriter::append_cell(std::string& out, const StoredCell& cell,
                               const ColumnStyle& style) {
  switch (cell.cell_tag()) {
    case CellTag::Number:
      if (options_.raw) {
        append_raw_number(out, cell.number);
      } else {
        append_number(out, cell, style);
      }
      return;
    case CellTag::PooledString:
      if (style.text_as_is) {
        append_tsv_field(out, store_.strings().text(cell.index));
        return;
      }
      break;
    case CellTag::SharedString:
      if (style.text_as_is && shared_) {
        if (const auto found = shared_(cell.index)) {
          append_tsv_field(out, *found);
          return;
        }
      }
      break;
    default: break;
  }
  lumacel::append_cell(out, cell, store_, renderer_, options_, shared_);
}

uint64_t TsvRowWriter::append(std::string& out, uint32_t row) {
  cursor_.move_to(row);
  const size_t count = cursor_.cols().size();
  for (size_t k = 0; k < count; ++k) {
    if (k != 0) out += '\t';
    const StoredCell cell = cursor_.cell(k);
    if (cell.exists()) append_cell(out, cell, style_of(k, cell.style));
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
