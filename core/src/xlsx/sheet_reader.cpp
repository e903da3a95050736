#include "xlsx/sheet_reader.h"

#include <charconv>
#include <optional>
#include <cstring>
#include <string>
#include <string_view>

#include "store/row_height.h"
#include "util/utf8.h"
#include "xlsx/cell_text.h"
#include "xlsx/iso_date.h"
#include "package/part_reader.h"
#include "package/read_ahead_source.h"
#include "package/text_rules.h"
#include "xml/byte_scan.h"
#include "xml/xml_tokenizer.h"

namespace lumacel {

namespace {

enum class CellType : uint8_t { Number, SharedString, Text, Bool, Error, Date };

CellType cell_type_of(std::string_view t) {
  switch (t.size()) {
    case 1:
      switch (t[0]) {
        case 'b': return CellType::Bool;
        case 'd': return CellType::Date;
        case 'e': return CellType::Error;
        case 's': return CellType::SharedString;
        default: return CellType::Number;
      }
    case 3:
      return t == "str" ? CellType::Text : CellType::Number;
    case 9:
      return t == "inlineStr" ? CellType::Text : CellType::Number;
    default:
      return CellType::Number;
  }
}

bool is_true_flag(std::string_view raw) { return raw == "true" || raw == "1"; }

ReadError attribute_error() { return ReadError::xml("attribute cannot be split"); }

// The longest cell text kept, in bytes (far beyond the 32,767 characters a
// cell holds): a small compressed part cannot grow one cell's text without
// bound. The rest of a longer text is skipped as it is read.
constexpr size_t kMaxTextBytes = size_t{1} << 20;

// The state of one pass over a worksheet part.
class SheetParser {
 public:
  SheetParser(SheetWriter& writer, const std::atomic<bool>& cancelled, bool date1904)
      : writer_(writer), cancelled_(cancelled), date1904_(date1904) {
    text_.reserve(256);
  }

  const SheetReadCounts& counts() const { return counts_; }

  ReadResult<void> run(xml::Tokenizer& tokenizer) {
    xml::Event event;
    for (;;) {
      switch (tokenizer.next(event)) {
        case xml::EventType::StartElement: {
          const std::string_view name = xml::local_name(event.name);
          LUMACEL_TRY(on_start(name, event.attributes));
          if (name == "row") {
            LUMACEL_TRY(plain_cells(tokenizer));
            if (stopped_) return {};
          }
          break;
        }
        case xml::EventType::EmptyElement:
          LUMACEL_TRY(on_empty(xml::local_name(event.name), event.attributes));
          break;
        case xml::EventType::EndElement: {
          const std::string_view name = xml::local_name(event.name);
          if (name.size() == 1) {
            if (name[0] == 'c') {
              LUMACEL_TRY(finish_cell(text_));
              ++counts_.event_cells;
              LUMACEL_TRY(plain_cells(tokenizer));
              if (stopped_) return {};
            } else if (name[0] == 'v' || name[0] == 't') {
              collecting_ = false;
            }
          } else if (name == "row") {
            if (cancelled_.load(std::memory_order_relaxed)) return fail(ReadError::cancelled());
            if (!writer_.row_done(current_row_)) return {};
          } else if (name == "rPh") {
            if (phonetic_depth_ > 0) --phonetic_depth_;
          } else if (name == "sheetData") {
            return read_merges(tokenizer);
          }
          break;
        }
        case xml::EventType::Text:
        case xml::EventType::CData:
          // Raw bytes for now: a character may be split between two events
          // at a buffer refill, so the text is checked as UTF-8 when the cell
          // ends, as a whole.
          if (collecting_ && text_.size() < kMaxTextBytes) {
            text_.append(event.text.substr(0, kMaxTextBytes - text_.size()));
          }
          break;
        case xml::EventType::EntityRef:
          if (collecting_ && text_.size() < kMaxTextBytes) {
            LUMACEL_TRY(resolve_entity(event.name, text_));
          }
          break;
        case xml::EventType::EndOfInput:
          return {};
        case xml::EventType::Error:
          return fail(ReadError::xml(tokenizer.error()));
      }
    }
  }

 private:
  // What follows the cells: only the merged ranges matter. Nothing here may
  // cost the sheet its cells, so a fault in this part of the file ends the
  // read quietly with the merges found so far.
  ReadResult<void> read_merges(xml::Tokenizer& tokenizer) {
    xml::Event event;
    for (uint32_t events = 0;; ++events) {
      if ((events & 0xFFF) == 0 && cancelled_.load(std::memory_order_relaxed)) {
        return fail(ReadError::cancelled());
      }
      switch (tokenizer.next(event)) {
        case xml::EventType::StartElement:
        case xml::EventType::EmptyElement:
          if (xml::local_name(event.name) == "mergeCell") read_merge(event.attributes);
          break;
        case xml::EventType::EndOfInput:
        case xml::EventType::Error:
          return {};
        default:
          break;
      }
    }
  }

  void read_merge(std::string_view raw) {
    xml::AttributeReader attrs(raw);
    std::string_view name, value;
    while (attrs.next(name, value)) {
      if (name != "ref") continue;
      const size_t colon = value.find(':');
      if (colon == std::string_view::npos) return;
      auto first = parse_cell_ref(value.substr(0, colon));
      auto last = parse_cell_ref(value.substr(colon + 1));
      if (!first || !last || last->row < first->row || last->col < first->col) return;
      if (first->row == last->row && first->col == last->col) return;
      writer_.add_merge({first->row, first->col, last->row, last->col});
      return;
    }
  }

  // The fast path. Most cells are written one of two plain ways:
  //   <c r="B7" s="3" t="s"><f>...</f><v>42</v></c>   (f and v optional)
  //   <c r="C7" t="inlineStr"><is><t>text</t></is></c>  (t may keep spaces)
  // and most rows follow the one before as </row><row r="8" ...>. Such a cell
  // or row change is read here straight from the tokenizer's buffer, its
  // text used where it lies, with the same result as the event loop would
  // give, while anything else (rich or phonetic runs, entity references,
  // prefixes, unusual spacing, row heights or hidden rows, an element cut by
  // the end of the buffer, any error) is left to the event loop, which reads
  // it from the same place. Only whole, balanced elements are consumed (a
  // row change closes and opens a "row"), so the tokenizer's view of open
  // elements stays right. Sets stopped_ when the writer asks to stop.
  ReadResult<void> plain_cells(xml::Tokenizer& tokenizer) {
    for (;;) {
      const std::string_view in = tokenizer.peek(kPlainCellWindow);
      const char* const begin = in.data();
      const char* const end = begin + in.size();
      const char* p = begin;
      size_t taken = 0;
      const bool in_row = tokenizer.open_element() == "row";
      for (;;) {
        std::string_view value;
        if (const char* next = plain_cell(p, end, value)) {
          // The commonest cells, numbers and shared strings, without the
          // general switch; anything unusual about them goes through it.
          double number;
          uint32_t index;
          if (cell_type_ == CellType::Number && !value.empty() &&
              parse_plain_decimal(value, number)) {
            collecting_ = false;
            writer_.push_cell(current_row_, column_, cell_style_, CellValue::number(number));
            ++column_;
          } else if (cell_type_ == CellType::SharedString && parse_plain_index(value, index)) {
            collecting_ = false;
            writer_.push_cell(current_row_, column_, cell_style_, CellValue::shared_string(index));
            ++column_;
          } else if (cell_type_ == CellType::Text && value_plain_ && !value.empty()) {
            // ASCII without an underscore, as the search for its end found:
            // valid UTF-8 without escapes, as it stands.
            collecting_ = false;
            writer_.push_text(current_row_, column_, cell_style_, value);
            ++column_;
          } else {
            LUMACEL_TRY(unusual_plain_cell(value));
          }
          ++counts_.plain_cells;
          p = next;
          ++taken;
          continue;
        }
        uint32_t row = 0;
        const char* next = in_row ? plain_row_change(p, end, row) : nullptr;
        if (next == nullptr) break;
        // The end of the row, then the start of the next, as the events do.
        if (cancelled_.load(std::memory_order_relaxed)) return fail(ReadError::cancelled());
        if (!writer_.row_done(current_row_)) {
          stopped_ = true;
          return {};
        }
        set_current_row(row);
        next_row_ = row + 1;
        column_ = 0;
        ++counts_.plain_rows;
        p = next;
        ++taken;
      }
      tokenizer.skip(static_cast<size_t>(p - begin));
      // An element may have been cut by the end of the buffer: peek again
      // for a fresh window, unless nothing at all could be read here.
      if (taken == 0 || static_cast<size_t>(end - p) >= kPlainCellWindow) return {};
    }
  }

  static constexpr size_t kPlainCellWindow = 4096;

  // A plain cell of the rarer kinds. A number of more digits than the plain
  // decimal reader takes (a double written to its last digit, as many
  // programs write them) or with an exponent is parsed here without reading
  // it as a plain decimal again; the rest goes through finish_cell.
  ReadResult<void> unusual_plain_cell(std::string_view value) {
    if (cell_type_ == CellType::Number) {
      if (const auto number = parse_cell_number_beyond_plain(value)) {
        collecting_ = false;
        writer_.push_cell(current_row_, column_, cell_style_, CellValue::number(*number));
        ++column_;
        return {};
      }
    }
    return finish_cell(value);
  }

  // A shared-string index of one to nine plain digits (the rest, longer or
  // with a sign, go through parse_string_index).
  static bool parse_plain_index(std::string_view text, uint32_t& index) {
    if (text.empty() || text.size() > 9) return false;
    uint32_t value = 0;
    for (const char c : text) {
      const auto digit = static_cast<uint32_t>(static_cast<unsigned char>(c) - '0');
      if (digit > 9) return false;
      value = value * 10 + digit;
    }
    index = value;
    return true;
  }

  static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

  static const char* skip_spaces(const char* p, const char* end) {
    while (p < end && is_space(*p)) ++p;
    return p;
  }

  // The first '<' or '&' in [p, end), or end. The tokenizer's buffer is
  // padded, so the search may read whole blocks past end.
  static const char* find_markup(const char* p, const char* end) {
    return xml::scan::find_either(p, end, '<', '&');
  }

  // One attribute the plain paths do not look at, from its name at p:
  // name="value" or name='value' with no '<' in the value. Returns the byte
  // after the closing quote, or nullptr.
  static const char* skip_attribute(const char* p, const char* end) {
    // A control byte ends the name, as in the event loop's attribute reader.
    while (p < end && *p != '=' && *p != '>' && *p != '/' && static_cast<unsigned char>(*p) > ' ') {
      ++p;
    }
    if (p + 1 >= end || *p != '=' || (p[1] != '"' && p[1] != '\'')) return nullptr;
    const char quote = p[1];
    for (p += 2; p < end; ++p) {
      if (*p == quote) return p + 1;
      if (*p == '<') return nullptr;
    }
    return nullptr;
  }

  // Matches one plain cell at p and sets the cell state (attributes, formula
  // flag, value text) as the events would. Returns the end of the cell, or
  // nullptr (nothing changed that the event loop would not set again).
  const char* plain_cell(const char* p, const char* end, std::string_view& value_text) {
    // Indentation between cells is text outside any value: skipped.
    p = skip_spaces(p, end);
    if (end - p < 5 || p[0] != '<' || p[1] != 'c') return nullptr;
    p += 2;
    // Attributes: r, s and t are taken, each at most once, in the same
    // checks as the attribute reader of the event loop (any failure sends
    // the cell there, which reports it); anything else is skipped.
    uint32_t column = column_;
    uint16_t cell_style = 0;
    CellType type = CellType::Number;
    bool seen_ref = false, seen_style = false, seen_type = false;
    for (;;) {
      if (p >= end) return nullptr;
      if (*p == '>') {
        ++p;
        break;
      }
      if (!is_space(*p)) return nullptr;
      p = skip_spaces(p, end);
      if (p < end && *p == '>') continue;
      if (end - p < 3 || p[1] != '=' || (p[2] != '"' && p[2] != '\'') ||
          (p[0] != 'r' && p[0] != 's' && p[0] != 't')) {
        p = skip_attribute(p, end);
        if (p == nullptr) return nullptr;
        continue;
      }
      const char name = p[0];
      const char quote = p[2];
      const char* v = p + 3;
      if (name == 'r') {
        // Letters, then the current row's number exactly as the row
        // element's own text (any other spelling goes the long way).
        if (seen_ref) return nullptr;
        seen_ref = true;
        uint32_t col = 0;
        const char* const letters = v;
        while (v < end && v - letters < 3 && *v >= 'A' && *v <= 'Z') {
          col = col * 26 + static_cast<uint32_t>(*v - 'A' + 1);
          ++v;
        }
        if (v == letters || static_cast<size_t>(end - v) <= row_digits_len_) return nullptr;
        for (size_t i = 0; i < row_digits_len_; ++i) {
          if (v[i] != row_digits_[i]) return nullptr;
        }
        if (v[row_digits_len_] != quote) return nullptr;
        column = col - 1;
        p = v + row_digits_len_ + 1;
      } else if (name == 's') {
        // Up to five digits of at most 65,535; longer spellings (leading
        // zeros) go the long way.
        if (seen_style) return nullptr;
        seen_style = true;
        const char* const digits = v;
        uint32_t index = 0;
        while (v < end && v - digits < 5 && static_cast<unsigned char>(*v - '0') <= 9) {
          index = index * 10 + static_cast<uint32_t>(*v - '0');
          ++v;
        }
        if (v == digits || v >= end || *v != quote || index > 65535) return nullptr;
        cell_style = static_cast<uint16_t>(index);
        p = v + 1;
      } else {
        if (seen_type) return nullptr;
        seen_type = true;
        // The two commonest spellings are taken whole; any other value is
        // read to its quote.
        if (end - v >= 2 && v[0] == 's' && v[1] == quote) {
          type = CellType::SharedString;
          p = v + 2;
        } else if (end - v >= 10 && std::memcmp(v, "inlineStr", 9) == 0 && v[9] == quote) {
          type = CellType::Text;
          p = v + 10;
        } else {
          const char* const text = v;
          while (v < end && *v != quote && *v != '<') ++v;
          if (v >= end || *v != quote) return nullptr;
          type = cell_type_of(std::string_view(text, static_cast<size_t>(v - text)));
          p = v + 1;
        }
      }
    }
    // Optional formula, then optional value, then the end of the cell.
    bool formula = false;
    if (end - p >= 3 && p[0] == '<' && p[1] == 'f' && (p[2] == '>' || p[2] == ' ' || p[2] == '/')) {
      formula = true;
      const char* close = static_cast<const char*>(std::memchr(p, '>', static_cast<size_t>(end - p)));
      if (close == nullptr) return nullptr;
      if (close[-1] == '/') {
        p = close + 1;  // <f .../>
      } else {
        const char* text_end = find_markup(close + 1, end);
        if (end - text_end < 4 || std::memcmp(text_end, "</f>", 4) != 0) return nullptr;
        p = text_end + 4;
      }
    }
    const char* value_begin = nullptr;
    const char* value_end = nullptr;
    // Only an inline text is told plain as its end is searched; a value
    // (numbers, indexes, the rare formula text) is searched the short way.
    bool plain = false;
    if (end - p >= 3 && std::memcmp(p, "<v>", 3) == 0) {
      value_begin = p + 3;
      value_end = find_markup(value_begin, end);
      if (end - value_end < 4 || std::memcmp(value_end, "</v>", 4) != 0) return nullptr;
      p = value_end + 4;
    } else if (end - p >= 7 && std::memcmp(p, "<is><t", 6) == 0) {
      // One run of text; inside an open phonetic run the events would not
      // gather it, so that rare case goes the long way.
      if (phonetic_depth_ != 0) return nullptr;
      static constexpr std::string_view kPreserve = " xml:space=\"preserve\">";
      const char* text = p + 6;
      if (*text == '>') {
        ++text;
      } else if (static_cast<size_t>(end - text) >= kPreserve.size() &&
                 std::memcmp(text, kPreserve.data(), kPreserve.size()) == 0) {
        text += kPreserve.size();
      } else {
        return nullptr;
      }
      value_begin = text;
      // The same search also tells whether the text is plain ASCII without
      // an underscore (see is_plain_ascii).
      plain = true;
      value_end = xml::scan::find_markup_plain(value_begin, end, plain);
      if (end - value_end < 9 || std::memcmp(value_end, "</t></is>", 9) != 0) return nullptr;
      p = value_end + 9;
    }
    if (end - p < 4 || std::memcmp(p, "</c>", 4) != 0) return nullptr;
    p += 4;

    column_ = column;
    cell_style_ = cell_style;
    cell_type_ = type;
    in_formula_ = formula;
    value_plain_ = plain;
    value_text = value_begin != nullptr
                     ? std::string_view(value_begin, static_cast<size_t>(value_end - value_begin))
                     : std::string_view();
    return p;
  }

  // Matches the end of the current row and the start of the next at p:
  //   </row> <row r="8" spans="1:10" ...>
  // with a row number of one to nine digits above 0 (or none: the row after
  // the last), and no hidden, ht or customFormat attribute (those rows go
  // the long way).
  // Sets row (0-based) and returns the end of the start tag, or nullptr.
  const char* plain_row_change(const char* p, const char* end, uint32_t& row) const {
    p = skip_spaces(p, end);
    if (end - p < 6 || std::memcmp(p, "</row>", 6) != 0) return nullptr;
    p = skip_spaces(p + 6, end);
    if (end - p < 5 || std::memcmp(p, "<row", 4) != 0 || (p[4] != '>' && !is_space(p[4]))) {
      return nullptr;
    }
    p += 4;
    row = next_row_;
    bool seen_number = false;
    for (;;) {
      if (p >= end) return nullptr;
      if (*p == '>') return p + 1;
      if (!is_space(*p)) return nullptr;
      p = skip_spaces(p, end);
      if (p < end && *p == '>') continue;
      if (end - p >= 3 && p[0] == 'r' && p[1] == '=' && (p[2] == '"' || p[2] == '\'')) {
        if (seen_number) return nullptr;
        seen_number = true;
        const char quote = p[2];
        const char* v = p + 3;
        const char* const digits = v;
        uint32_t number = 0;
        while (v < end && v - digits < 9 && static_cast<unsigned char>(*v - '0') <= 9) {
          number = number * 10 + static_cast<uint32_t>(*v - '0');
          ++v;
        }
        if (v == digits || v >= end || *v != quote || number == 0) return nullptr;
        row = number - 1;
        p = v + 1;
        continue;
      }
      const char* const name = p;
      p = skip_attribute(p, end);
      if (p == nullptr) return nullptr;
      const std::string_view attribute(name, static_cast<size_t>(p - name));
      if (attribute.starts_with("hidden=") || attribute.starts_with("ht=") ||
          attribute.starts_with("customFormat=")) {
        return nullptr;
      }
    }
  }

  ReadResult<void> on_start(std::string_view name, std::string_view attributes) {
    if (name.size() == 1) {
      switch (name[0]) {
        case 'c':
          in_formula_ = false;
          text_.clear();
          return read_cell_attributes(attributes);
        case 'f':
          in_formula_ = true;
          return {};
        case 'v':
          collecting_ = true;
          return {};
        case 't':
          if (phonetic_depth_ == 0) collecting_ = true;
          return {};
        default:
          return {};
      }
    }
    if (name == "row") {
      LUMACEL_TRY(read_row_attributes(attributes));
      column_ = 0;
    } else if (name == "rPh") {
      ++phonetic_depth_;
    } else if (name == "sheetView") {
      read_sheet_view(attributes);
    } else if (name == "sheetFormatPr") {
      read_sheet_format(attributes);
    }
    return {};
  }

  // The height of rows that state none. A malformed value leaves the
  // grid's own default; the load goes on.
  void read_sheet_format(std::string_view raw) {
    xml::AttributeReader attrs(raw);
    std::string_view name, value;
    while (attrs.next(name, value)) {
      if (name != "defaultRowHeight") continue;
      const auto points = parse_width(value);
      if (!points) continue;
      if (const auto twips = row_twips(*points)) writer_.set_default_row_height(*twips);
    }
  }

  // The sheet's first view says whether it shows gridlines; later views
  // (other windows of the workbook) do not change what it opens with.
  void read_sheet_view(std::string_view raw) {
    if (seen_view_) return;
    seen_view_ = true;
    xml::AttributeReader attrs(raw);
    std::string_view name, value;
    while (attrs.next(name, value)) {
      if (name == "showGridLines" && (value == "0" || value == "false")) writer_.hide_gridlines();
    }
  }

  ReadResult<void> on_empty(std::string_view name, std::string_view attributes) {
    if (name.size() == 1) {
      if (name[0] == 'c') {
        // An empty cell element holds no value but still takes its column,
        // and its style when it has one (a fill or border over no value).
        LUMACEL_TRY(read_cell_attributes(attributes));
        if (cell_style_ != 0) writer_.push_blank(current_row_, column_, cell_style_);
        ++column_;
      } else if (name[0] == 'f') {
        in_formula_ = true;
      }
      return {};
    }
    if (name == "row") return read_row_attributes(attributes);
    if (name == "col") return read_column_attributes(attributes);
    if (name == "sheetView") read_sheet_view(attributes);
    if (name == "sheetFormatPr") read_sheet_format(attributes);
    return {};
  }

  ReadResult<void> read_cell_attributes(std::string_view raw) {
    cell_type_ = CellType::Number;
    cell_style_ = 0;
    xml::AttributeReader attrs(raw);
    std::string_view name, value;
    while (attrs.next(name, value)) {
      if (name.size() != 1) continue;
      switch (name[0]) {
        case 'r': {
          auto ref = parse_cell_ref(value);
          if (!ref) return fail(std::move(ref).error());
          if (ref->row != current_row_) {
            return fail(ReadError::parse("cell in wrong row: " + utf8_lossy(value)));
          }
          column_ = ref->col;
          break;
        }
        case 's': {
          auto style = parse_count_fast(value);
          if (!style) return fail(std::move(style).error());
          if (*style > 65535) return fail(ReadError::parse("style index too large"));
          cell_style_ = static_cast<uint16_t>(*style);
          break;
        }
        case 't':
          cell_type_ = cell_type_of(value);
          break;
        default:
          break;
      }
    }
    if (attrs.failed()) return fail(attribute_error());
    return {};
  }

  ReadResult<void> read_row_attributes(std::string_view raw) {
    uint32_t row = next_row_;
    bool hidden = false;
    std::optional<uint16_t> height;
    uint16_t style = 0;
    bool formatted = false;  // the row's style applies to its empty cells
    xml::AttributeReader attrs(raw);
    std::string_view name, value;
    while (attrs.next(name, value)) {
      if (name == "r") {
        auto number = parse_count_fast(value);
        if (!number) return fail(std::move(number).error());
        if (*number == 0) return fail(ReadError::parse("row 0"));
        row = *number - 1;
      } else if (name == "hidden") {
        hidden = is_true_flag(value);
      } else if (name == "ht") {
        // The row's height as last laid out, custom or fitted to a larger
        // font or wrapped text; the application opens the row at it either way.
        const auto points = parse_width(value);
        height = points ? row_twips(*points) : std::nullopt;
      } else if (name == "s") {
        const auto index = parse_count_fast(value);
        style = index && *index <= 65535 ? static_cast<uint16_t>(*index) : 0;
      } else if (name == "customFormat") {
        formatted = is_true_flag(value);
      }
    }
    if (attrs.failed()) return fail(attribute_error());
    if (hidden) writer_.push_hidden_row(row);
    if (height) writer_.push_row_height(row, *height);
    if (formatted && style != 0) writer_.push_row_style(row, style);
    set_current_row(row);
    // A row element after row 4,294,967,295 has nowhere to go; it wraps as the
    // unsigned count does and the store refuses it as out of order.
    next_row_ = row + 1;
    return {};
  }

  ReadResult<void> read_column_attributes(std::string_view raw) {
    uint32_t min = 0, max = 0;
    std::optional<float> width;
    bool hidden = false;
    uint16_t style = 0;
    xml::AttributeReader attrs(raw);
    std::string_view name, value;
    while (attrs.next(name, value)) {
      if (name == "min" || name == "max") {
        auto number = parse_count(value);
        if (!number) return fail(std::move(number).error());
        (name == "min" ? min : max) = *number;
      } else if (name == "width") {
        width = parse_width(value);
      } else if (name == "hidden") {
        hidden = is_true_flag(value);
      } else if (name == "style") {
        const auto index = parse_count(value);
        style = index && *index <= 65535 ? static_cast<uint16_t>(*index) : 0;
      }
    }
    if (attrs.failed()) return fail(attribute_error());
    if (min != 0 && max <= 16384 && max >= min) {
      writer_.add_column_info(min - 1, max - 1, hidden, width.has_value(), width.value_or(0.0f));
      writer_.add_column_style(min - 1, max - 1, style);
    }
    return {};
  }

  ReadResult<void> finish_cell(std::string_view text) {
    collecting_ = false;
    CellValue value = CellValue::empty();
    if (text.empty()) {
      if (in_formula_ && cell_type_ == CellType::Text) {
        writer_.push_text(current_row_, column_, cell_style_, "");
        ++column_;
        return {};
      }
      if (in_formula_) value = CellValue::not_cached();
    } else {
      switch (cell_type_) {
        case CellType::Number: {
          const auto number = parse_cell_number(text);
          if (!number) return fail(ReadError::parse("bad number cell: " + utf8_lossy(text)));
          value = CellValue::number(*number);
          break;
        }
        case CellType::SharedString: {
          const auto index = parse_string_index(text);
          if (!index) return fail(ReadError::parse("bad string cell: " + utf8_lossy(text)));
          value = CellValue::shared_string(*index);
          break;
        }
        case CellType::Text: {
          if (is_plain_ascii(text)) {
            writer_.push_text(current_row_, column_, cell_style_, text);
            ++column_;
            return {};
          }
          const std::string_view valid = valid_text(text);
          if (valid.find("_x") == std::string_view::npos) {
            writer_.push_text(current_row_, column_, cell_style_, valid);
          } else {
            decoded_.clear();
            append_decoded_escapes(valid, decoded_);
            writer_.push_text(current_row_, column_, cell_style_, decoded_);
          }
          ++column_;
          return {};
        }
        case CellType::Bool:
          value = CellValue::boolean(text == "1" || text == "true");
          break;
        case CellType::Date: {
          // Shown through the cell's format as the serial of that moment;
          // a text that is no such date stays the text it is.
          const std::string_view valid = valid_text(text);
          if (const auto serial = iso_date_serial(valid, date1904_)) {
            value = CellValue::number(*serial);
            break;
          }
          writer_.push_text(current_row_, column_, cell_style_, valid);
          ++column_;
          return {};
        }
        case CellType::Error:
          if (const auto code = error_code_from_text(text)) {
            value = CellValue::error(*code);
            break;
          }
          writer_.push_text(current_row_, column_, cell_style_, valid_text(text));
          ++column_;
          return {};
      }
    }
    writer_.push_cell(current_row_, column_, cell_style_, value);
    ++column_;
    return {};
  }

  void set_current_row(uint32_t row) {
    current_row_ = row;
    const auto result = std::to_chars(row_digits_, row_digits_ + sizeof(row_digits_),
                                      static_cast<uint64_t>(row) + 1);
    row_digits_len_ = static_cast<size_t>(result.ptr - row_digits_);
  }

  // True for text of ASCII bytes and no underscore, the commonest by far:
  // valid UTF-8 that holds no _xHHHH_ escape, told in one pass of eight
  // bytes at a time instead of two.
  static bool is_plain_ascii(std::string_view text) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    constexpr uint64_t kUnderscores = 0x5F5F5F5F5F5F5F5Full;
    const char* p = text.data();
    size_t n = text.size();
    uint64_t found = 0;
    for (; n >= 8; p += 8, n -= 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      // A zero byte in word ^ underscores marks an underscore.
      const uint64_t x = word ^ kUnderscores;
      found |= (word & kHigh) | ((x - kOnes) & ~x & kHigh);
    }
    for (; n > 0; ++p, --n) {
      found |= (static_cast<unsigned char>(*p) & 0x80u) | (*p == '_' ? 1u : 0u);
    }
    return found == 0;
  }

  // The gathered text as valid UTF-8 (invalid sequences replaced).
  std::string_view valid_text(std::string_view text) {
    if (is_valid_utf8(text)) return text;
    scratch_.clear();
    append_utf8_lossy(scratch_, text);
    return scratch_;
  }

  SheetWriter& writer_;
  const std::atomic<bool>& cancelled_;
  uint32_t current_row_ = 0;
  char row_digits_[16] = {'1'};  // current_row_ + 1 in decimal
  size_t row_digits_len_ = 1;
  uint32_t next_row_ = 0;
  uint32_t column_ = 0;
  CellType cell_type_ = CellType::Number;
  const bool date1904_;
  uint16_t cell_style_ = 0;
  bool in_formula_ = false;
  bool collecting_ = false;
  bool seen_view_ = false;
  bool stopped_ = false;  // the writer asked to stop at a row's end
  bool value_plain_ = false;  // the plain cell's value is ASCII without '_'
  uint32_t phonetic_depth_ = 0;
  SheetReadCounts counts_;
  std::string text_;     // the value text of the cell the events are reading
  std::string scratch_;  // text made valid UTF-8
  std::string decoded_;  // text with its _xHHHH_ escapes decoded
};

}  // namespace

ReadResult<void> read_sheet_xml(const WorkbookPackage& package, uint32_t sheet_index,
                                SheetWriter& writer, const std::atomic<bool>& cancelled,
                                std::atomic<uint64_t>& bytes_done) {
  return read_sheet_xml(package, sheet_index, writer, cancelled, bytes_done, nullptr);
}

ReadResult<void> read_sheet_xml(const WorkbookPackage& package, uint32_t sheet_index,
                                SheetWriter& writer, const std::atomic<bool>& cancelled,
                                std::atomic<uint64_t>& bytes_done, SheetReadCounts* counts) {
  if (sheet_index >= package.sheets.size()) return fail(ReadError::parse("no such sheet"));
  const SheetEntry& sheet = package.sheets[sheet_index];
  auto source = open_part(package.archive, sheet.part, &bytes_done);
  if (!source) return fail(std::move(source).error());
  ReadAheadSource ahead(std::make_unique<EntrySource>(std::move(source).value()),
                        kLargePartBuffer, kReadAheadBuffers);
  xml::Tokenizer tokenizer(ahead, kLargePartBuffer);
  SheetParser parser(writer, cancelled, package.date1904);
  auto result = parser.run(tokenizer);
  if (counts != nullptr) *counts = parser.counts();
  return result;
}

}  // namespace lumacel
