#include "xlsb/sheet_bin.h"

#include <algorithm>
#include <string>

#include "store/row_height.h"
#include "xlsb/cell_values.h"
#include "util/little_endian.h"
#include "xlsb/record_reader.h"
#include "xlsb/record_types.h"
#include "xlsb/wide_string.h"
#include "package/part_reader.h"

namespace lumacel {

namespace {

namespace type = xlsb::record_type;
using xlsb::record_too_short;

constexpr uint32_t kLastRow = 1'048'575;
constexpr uint32_t kLastColumn = 16'383;

bool is_cell_record(uint16_t t) {
  return (t >= type::kBlankCell && t <= type::kFormulaError) || t == type::kRichTextCell;
}

class BinarySheetParser {
 public:
  BinarySheetParser(SheetWriter& writer, const std::atomic<bool>& cancelled)
      : writer_(writer), cancelled_(cancelled) {}

  ReadResult<void> run(xlsb::RecordReader& reader) {
    xlsb::Record record;
    for (;;) {
      auto more = reader.next(record);
      if (!more) return fail(std::move(more).error());
      if (!*more || record.type == type::kEndSheetData) {
        if (row_open_) writer_.row_done(current_row_);
        if (*more) read_merges(reader);
        return {};
      }
      if (is_cell_record(record.type)) {
        LUMACEL_TRY(cell(record));
      } else if (record.type == type::kRowHeader) {
        if (row_open_) {
          if (cancelled_.load(std::memory_order_relaxed)) return fail(ReadError::cancelled());
          if (!writer_.row_done(current_row_)) return {};
        }
        LUMACEL_TRY(row_header(record.data));
      } else if (record.type == type::kColumnInfo) {
        LUMACEL_TRY(column_info(record.data));
      } else if (record.type == type::kSheetFormatInfo) {
        sheet_format(record.data);
      } else if (record.type == type::kBeginSheetView) {
        sheet_view(record.data);
      }
    }
  }

 private:
  ReadResult<void> row_header(std::span<const uint8_t> data) {
    if (data.size() < 4) return fail(record_too_short());
    const uint32_t row = load_u32(data, 0);
    if (row > kLastRow) {
      return fail(ReadError::parse("row " + std::to_string(row) + " is out of range"));
    }
    current_row_ = row;
    if (data.size() >= 12 && (data[11] & 0x10) != 0) writer_.push_hidden_row(row);
    // A row formatted as a whole: its style (bits 0-15 of the format index
    // that follows the row number) applies to its empty cells.
    if (data.size() >= 12 && (data[11] & 0x40) != 0 && load_u32(data, 4) <= 0xFFFF) {
      writer_.push_row_style(row, static_cast<uint16_t>(load_u32(data, 4)));
    }
    // The row's height in twips as last laid out.
    if (data.size() >= 10) {
      const uint16_t twips = load_u16(data, 8);
      if (twips > 0) writer_.push_row_height(row, std::min(twips, MAX_ROW_TWIPS));
    }
    row_open_ = true;
    return {};
  }

  // The merged ranges follow the cells: rows first to last, then columns
  // first to last. A fault there ends this read quietly and costs the sheet
  // nothing; one-cell and backwards ranges are not merges.
  void read_merges(xlsb::RecordReader& reader) {
    xlsb::Record record;
    for (;;) {
      if (cancelled_.load(std::memory_order_relaxed)) return;
      auto more = reader.next(record);
      if (!more || !*more) return;
      if (record.type != type::kMergeCell || record.data.size() < 16) continue;
      const MergeRange range{load_u32(record.data, 0), load_u32(record.data, 8),
                             load_u32(record.data, 4), load_u32(record.data, 12)};
      if (range.r1 > kLastRow || range.c1 > kLastColumn) continue;
      if (range.r0 > range.r1 || range.c0 > range.c1) continue;
      if (range.r0 == range.r1 && range.c0 == range.c1) continue;
      writer_.add_merge(range);
    }
  }

  // The sheet's first view: its flags' third bit shows the gridlines. Later
  // views (other windows of the workbook) do not change what it opens with.
  void sheet_view(std::span<const uint8_t> data) {
    if (seen_view_) return;
    seen_view_ = true;
    if (data.size() >= 2 && (load_u16(data, 0) & 0x0004) == 0) writer_.hide_gridlines();
  }

  // The sheet's default row height in twips, after the default column width.
  void sheet_format(std::span<const uint8_t> data) {
    if (data.size() < 8) return;
    const uint16_t twips = load_u16(data, 6);
    if (twips > 0) writer_.set_default_row_height(std::min(twips, MAX_ROW_TWIPS));
  }

  ReadResult<void> cell(const xlsb::Record& record) {
    const std::span<const uint8_t> data = record.data;
    if (!row_open_) return fail(ReadError::parse("cell before any row"));
    if (data.size() < 4) return fail(record_too_short());
    const uint32_t column = load_u32(data, 0);
    if (column > kLastColumn) {
      return fail(ReadError::parse("column " + std::to_string(column) + " is out of range"));
    }
    if (data.size() < 8) return fail(record_too_short());
    const uint32_t style_field = load_u32(data, 4);
    // The high byte holds flags; of the 24-bit index only 16 bits fit.
    if ((style_field & 0x00FF0000u) != 0) return fail(ReadError::parse("style index too large"));
    const auto style = static_cast<uint16_t>(style_field);

    CellValue value;
    switch (record.type) {
      case type::kBlankCell:
        // No value, only its style: a fill or border over an empty cell.
        if (style != 0) writer_.push_blank(current_row_, column, style);
        return {};
      case type::kRkCell:
        if (data.size() < 12) return fail(record_too_short());
        value = CellValue::number(xlsb::decode_rk(load_u32(data, 8)));
        break;
      case type::kNumberCell:
      case type::kFormulaNumber:
        if (data.size() < 16) return fail(record_too_short());
        value = CellValue::number(load_f64(data, 8));
        break;
      case type::kSharedStringCell:
        if (data.size() < 12) return fail(record_too_short());
        value = CellValue::shared_string(load_u32(data, 8));
        break;
      case type::kBoolCell:
      case type::kFormulaBool:
        if (data.size() < 9) return fail(record_too_short());
        value = CellValue::boolean(data[8] != 0);
        break;
      case type::kErrorCell:
      case type::kFormulaError: {
        if (data.size() < 9) return fail(record_too_short());
        const auto code = xlsb::error_code_of(data[8]);
        value = code ? CellValue::error(*code)
                     : CellValue::pooled_string(writer_.intern(xlsb::unknown_error_text(data[8])));
        break;
      }
      case type::kTextCell:
      case type::kFormulaText:
      case type::kRichTextCell: {
        const size_t at = record.type == type::kRichTextCell ? 9 : 8;
        if (data.size() < at + 4) return fail(record_too_short());
        const uint64_t raw_size = 2 * static_cast<uint64_t>(load_u32(data, at));
        if (raw_size > data.size() - at - 4) return fail(record_too_short());
        text_.clear();
        xlsb::append_utf16le(data.subspan(at + 4, static_cast<size_t>(raw_size)), text_);
        writer_.push_text(current_row_, column, style, text_);
        return {};
      }
      default:
        return {};
    }
    writer_.push_cell(current_row_, column, style, value);
    return {};
  }

  ReadResult<void> column_info(std::span<const uint8_t> data) {
    if (data.size() < 8) return fail(record_too_short());
    const uint32_t first = load_u32(data, 0);
    const uint32_t last = load_u32(data, 4);
    if (last > kLastColumn || last < first) return {};
    if (data.size() < 18) return fail(record_too_short());
    const auto width = static_cast<float>(static_cast<double>(load_u32(data, 8)) / 256.0);
    writer_.add_column_info(first, last, (data[16] & 1) != 0, true, width);
    if (load_u32(data, 12) <= 0xFFFF) {
      writer_.add_column_style(first, last, static_cast<uint16_t>(load_u32(data, 12)));
    }
    return {};
  }

  SheetWriter& writer_;
  const std::atomic<bool>& cancelled_;
  bool row_open_ = false;
  bool seen_view_ = false;
  uint32_t current_row_ = 0;
  std::string text_;
};

}  // namespace

ReadResult<void> read_sheet_bin(xml::Source& source, SheetWriter& writer,
                                const std::atomic<bool>& cancelled) {
  xlsb::RecordReader reader(source, kLargePartBuffer);
  BinarySheetParser parser(writer, cancelled);
  return parser.run(reader);
}

}  // namespace lumacel
