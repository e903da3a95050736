#include "xlsx/sheet_reader.h"

#include <string>
#include <string_view>

#include "util/utf8.h"
#include "xlsx/cell_text.h"
#include "xlsx/part_reader.h"
#include "xlsx/text_rules.h"
#include "xml/xml_tokenizer.h"

namespace lumacel {

namespace {

enum class CellType : uint8_t { Number, SharedString, Text, Bool, Error };

CellType cell_type_of(std::string_view t) {
  switch (t.size()) {
    case 1:
      switch (t[0]) {
        case 'b': return CellType::Bool;
        case 'd': return CellType::Text;  // ISO 8601 text stays text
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

// The state of one pass over a worksheet part.
class SheetParser {
 public:
  SheetParser(SheetWriter& writer, const std::atomic<bool>& cancelled)
      : writer_(writer), cancelled_(cancelled) {
    text_.reserve(256);
  }

  ReadResult<void> run(xml::Tokenizer& tokenizer) {
    xml::Event event;
    for (;;) {
      switch (tokenizer.next(event)) {
        case xml::EventType::StartElement: {
          LUMACEL_TRY(on_start(xml::local_name(event.name), event.attributes));
          break;
        }
        case xml::EventType::EmptyElement:
          LUMACEL_TRY(on_empty(xml::local_name(event.name), event.attributes));
          break;
        case xml::EventType::EndElement: {
          const std::string_view name = xml::local_name(event.name);
          if (name.size() == 1) {
            if (name[0] == 'c') {
              LUMACEL_TRY(finish_cell());
            } else if (name[0] == 'v' || name[0] == 't') {
              collecting_ = false;
            }
          } else if (name == "row") {
            if (cancelled_.load(std::memory_order_relaxed)) return fail(ReadError::cancelled());
            if (!writer_.row_done(current_row_)) return {};
          } else if (name == "rPh") {
            if (phonetic_depth_ > 0) --phonetic_depth_;
          } else if (name == "sheetData") {
            return {};
          }
          break;
        }
        case xml::EventType::Text:
        case xml::EventType::CData:
          // Raw bytes for now: a character may be split between two events
          // at a buffer refill, so the text is checked as UTF-8 when the cell
          // ends, as a whole.
          if (collecting_) text_.append(event.text);
          break;
        case xml::EventType::EntityRef:
          if (collecting_) LUMACEL_TRY(resolve_entity(event.name, text_));
          break;
        case xml::EventType::EndOfInput:
          return {};
        case xml::EventType::Error:
          return fail(ReadError::xml(tokenizer.error()));
      }
    }
  }

 private:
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
    }
    return {};
  }

  ReadResult<void> on_empty(std::string_view name, std::string_view attributes) {
    if (name.size() == 1) {
      if (name[0] == 'c') {
        // An empty cell element holds no value but still takes its column.
        LUMACEL_TRY(read_cell_attributes(attributes));
        ++column_;
      } else if (name[0] == 'f') {
        in_formula_ = true;
      }
      return {};
    }
    if (name == "row") return read_row_attributes(attributes);
    if (name == "col") return read_column_attributes(attributes);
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
      }
    }
    if (attrs.failed()) return fail(attribute_error());
    if (hidden) writer_.push_hidden_row(row);
    current_row_ = row;
    // A row element after row 4,294,967,295 has nowhere to go; it wraps as the
    // unsigned count does and the store refuses it as out of order.
    next_row_ = row + 1;
    return {};
  }

  ReadResult<void> read_column_attributes(std::string_view raw) {
    uint32_t min = 0, max = 0;
    std::optional<float> width;
    bool hidden = false;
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
      }
    }
    if (attrs.failed()) return fail(attribute_error());
    if (min != 0 && max <= 16384 && max >= min) {
      writer_.add_column_info(min - 1, max - 1, hidden, width.has_value(), width.value_or(0.0f));
    }
    return {};
  }

  ReadResult<void> finish_cell() {
    collecting_ = false;
    CellValue value = CellValue::empty();
    if (text_.empty()) {
      if (in_formula_) {
        value = cell_type_ == CellType::Text ? CellValue::pooled_string(writer_.intern(""))
                                             : CellValue::not_cached();
      }
    } else {
      switch (cell_type_) {
        case CellType::Number: {
          const auto number = parse_cell_number(text_);
          if (!number) return fail(ReadError::parse("bad number cell: " + utf8_lossy(text_)));
          value = CellValue::number(*number);
          break;
        }
        case CellType::SharedString: {
          const auto index = parse_string_index(text_);
          if (!index) return fail(ReadError::parse("bad string cell: " + utf8_lossy(text_)));
          value = CellValue::shared_string(*index);
          break;
        }
        case CellType::Text:
          value = CellValue::pooled_string(writer_.intern(decode_escapes(valid_text())));
          break;
        case CellType::Bool:
          value = CellValue::boolean(text_ == "1" || text_ == "true");
          break;
        case CellType::Error:
          if (const auto code = error_code_from_text(text_)) {
            value = CellValue::error(*code);
          } else {
            value = CellValue::pooled_string(writer_.intern(valid_text()));
          }
          break;
      }
    }
    writer_.push_cell(current_row_, column_, cell_style_, value);
    ++column_;
    return {};
  }

  // The gathered text as valid UTF-8 (invalid sequences replaced).
  std::string_view valid_text() {
    if (is_valid_utf8(text_)) return text_;
    scratch_.clear();
    append_utf8_lossy(scratch_, text_);
    return scratch_;
  }

  SheetWriter& writer_;
  const std::atomic<bool>& cancelled_;
  uint32_t current_row_ = 0;
  uint32_t next_row_ = 0;
  uint32_t column_ = 0;
  CellType cell_type_ = CellType::Number;
  uint16_t cell_style_ = 0;
  bool in_formula_ = false;
  bool collecting_ = false;
  uint32_t phonetic_depth_ = 0;
  std::string text_;
  std::string scratch_;
};

}  // namespace

ReadResult<void> read_sheet(const WorkbookPackage& package, uint32_t sheet_index,
                            SheetWriter& writer, const std::atomic<bool>& cancelled,
                            std::atomic<uint64_t>& bytes_done) {
  if (sheet_index >= package.sheets.size()) return fail(ReadError::parse("no such sheet"));
  const SheetEntry& sheet = package.sheets[sheet_index];
  auto source = open_part(package.archive, sheet.part, &bytes_done);
  if (!source) return fail(std::move(source).error());
  if (package.binary) return fail(ReadError::parse("binary worksheets cannot be read yet"));
  xml::Tokenizer tokenizer(*source, kLargePartBuffer);
  SheetParser parser(writer, cancelled);
  return parser.run(tokenizer);
}

}  // namespace lumacel
