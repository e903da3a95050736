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

// The bytes that make a field need quotes.
constexpr std::string_view kQuotedBytes("\"\t\n\r", 4);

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
      styles_(cursor_.cols().size()),
      text_cursors_(cursor_.cols().size()) {}

const TsvRowWriter::ColumnStyle& TsvRowWriter::style_of(size_t k, uint16_t style) {
  ColumnStyle& known = styles_[k];
  if (known.style == style) return known;
  known.style = style;
  known.entry = formats_ != nullptr ? formats_->find(style) : nullptr;
  known.text_as_is =
      known.entry == nullptr || !known.entry->format || !known.entry->format->text_section;
  known.plan_quotes = known.entry != nullptr && known.entry->plan &&
                      known.entry->plan->literals_hold_any(kQuotedBytes);
  return known;
}

// The end of the output text, written through a pointer: fields are made
// in place, with none of the string's bookkeeping per append. Room is made
// by growing the string (zero-filled, in large steps) and what is left
// unused is cut off when the rows are done. Renderers that append to a string get it
// cut to what is written so far.
class TsvRowWriter::Sink {
 public:
  explicit Sink(std::string& out) : out_(out), at_(out.size()) {}
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  // Room for n bytes at the end.
  char* room(size_t n) {
    if (out_.size() - at_ < n) grow(n);
    return out_.data() + at_;
  }
  void wrote(size_t n) { at_ += n; }
  void put(char c) { *room(1) = c, ++at_; }
  void put(std::string_view text) {
    std::memcpy(room(text.size()), text.data(), text.size());
    at_ += text.size();
  }
  // Text as one field, quoted when it must be.
  void field(std::string_view text) {
    if (!needs_quotes(text)) {
      put(text);
      return;
    }
    // At most every byte doubled, and the quotes.
    char* const start = room(2 * text.size() + 2);
    char* p = start;
    *p++ = '"';
    for (const char c : text) {
      if (c == '"') *p++ = '"';
      *p++ = c;
    }
    *p++ = '"';
    at_ += static_cast<size_t>(p - start);
  }
  // Bytes of the output so far.
  size_t written() const { return at_; }
  void finish() { out_.resize(at_); }

 private:
  // Each step twice the last, up to a size whose zero-filling costs far
  // less than the rows written in it: a sink for one row grows by little.
  void grow(size_t n) {
    out_.resize(at_ + std::max(n, step_));
    step_ = std::min(step_ * 2, kMaxStep);
  }

  static constexpr size_t kMaxStep = size_t{64} << 10;
  size_t step_ = 256;
  std::string& out_;
  size_t at_;
};

// Numbers as CellRenderer::render shows them, through the style's plan when
// it takes the value.
void TsvRowWriter::append_number(Sink& out, const StoredCell& cell, const ColumnStyle& style) {
  const FormatTableEntry* entry = style.entry;
  if (entry == nullptr || !entry->format) {
    // General text is digits, a point, a sign and an exponent: never quoted.
    out.wrote(write_general(out.room(kMaxGeneralLength), cell.number));
    return;
  }
  if (entry->plan) {
    char* const at = out.room(NumberPlan::kMaxText);
    uint8_t color = 0;
    if (const size_t n = entry->plan->write(at, cell.number, renderer_.date1904(), color)) {
      if (!style.plan_quotes) {
        out.wrote(n);
        return;
      }
      scratch_.assign(at, n);
      out.field(scratch_);
      return;
    }
  }
  scratch_.clear();
  lumacel::append_number(scratch_, *entry->format, cell.number, renderer_.date1904());
  out.field(scratch_);
}

void TsvRowWriter::append_cell(Sink& out, const StoredCell& cell, const ColumnStyle& style,
                               StringPool::TextCursor& texts) {
  switch (cell.cell_tag()) {
    case CellTag::Number:
      if (!options_.raw) {
        append_number(out, cell, style);
        return;
      }
      break;
    case CellTag::PooledString:
      if (style.text_as_is) {
        out.field(store_.strings().text(cell.index, texts));
        return;
      }
      break;
    case CellTag::SharedString:
      if (style.text_as_is && shared_) {
        if (const auto found = shared_(cell.index)) {
          out.field(*found);
          return;
        }
      }
      break;
    case CellTag::Bool:
      out.put(cell.byte != 0 ? "TRUE" : "FALSE");
      return;
    default: break;
  }
  // Everything else as the renderer shows it, made aside so that the room
  // already made in the output stays.
  scratch_.clear();
  lumacel::append_cell(scratch_, cell, store_, renderer_, options_, shared_);
  out.put(scratch_);
}

void TsvRowWriter::append_row(Sink& out, uint32_t row) {
  cursor_.move_to(row);
  const size_t count = cursor_.cols().size();
  for (size_t k = 0; k < count; ++k) {
    if (k != 0) out.put('\t');
    const StoredCell cell = cursor_.cell(k);
    if (cell.exists()) append_cell(out, cell, style_of(k, cell.style), text_cursors_[k]);
  }
  char* const end = out.room(2);
  end[0] = '\r';
  end[1] = '\n';
  out.wrote(2);
}

uint64_t TsvRowWriter::append(std::string& out, uint32_t row) {
  return append_rows(out, std::span<const uint32_t>(&row, 1));
}

uint64_t TsvRowWriter::append_rows(std::string& out, std::span<const uint32_t> rows,
                                   std::vector<uint32_t>* row_ends) {
  Sink sink(out);
  for (const uint32_t row : rows) {
    append_row(sink, row);
    if (row_ends != nullptr) row_ends->push_back(static_cast<uint32_t>(sink.written() - 2));
  }
  sink.finish();
  return rows.size() * cursor_.cols().size();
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
