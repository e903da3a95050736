#include "xls/sheet_cells.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <vector>

#include "util/little_endian.h"
#include "xls/cell_values.h"
#include "xls/piece_reader.h"
#include "xls/record_cursor.h"
#include "xls/record_ids.h"

namespace lumacel::xls {
namespace {


// Where a formula with a text result waits for its STRING record.
struct PendingText {
  uint16_t row = 0;
  uint16_t col = 0;
  uint16_t xf = 0;
};

class SheetBuilder {
 public:
  explicit SheetBuilder(const WorkbookGlobals& globals)
      : globals_(globals),
        decoder_(globals.version != BiffVersion::Biff8 ? globals.code_page : 1252),
        biff8_(globals.version == BiffVersion::Biff8),
        biff2_(globals.version == BiffVersion::Biff2) {}

  void on_record(const BiffRecord& rec, RecordCursor& cursor);
  CellRange finish() {
    // ROW records come in blocks before their cells, rows ascending; a
    // writer that breaks the order is put right here.
    auto by_row = [](const RowFormat& a, const RowFormat& b) { return a.row < b.row; };
    if (!std::is_sorted(layout_.rows.begin(), layout_.rows.end(), by_row)) {
      std::stable_sort(layout_.rows.begin(), layout_.rows.end(), by_row);
    }
    auto reading_order = [](const BlankRun& a, const BlankRun& b) {
      return a.row != b.row ? a.row < b.row : a.first < b.first;
    };
    if (!std::is_sorted(layout_.blanks.begin(), layout_.blanks.end(), reading_order)) {
      std::stable_sort(layout_.blanks.begin(), layout_.blanks.end(), reading_order);
    }
    CellRange range(globals_.shared_strings, std::move(own_), std::move(cells_));
    range.set_layout(std::move(layout_));
    return range;
  }

 private:
  void add_number(uint16_t row, uint16_t col, uint16_t xf, double value) {
    cells_.push_back(RangeCell::number(row, col, xf, value));
  }
  // A cell with a format and no value; neighbours of one XF make one run.
  void add_blank(uint16_t row, uint16_t col, uint16_t xf) {
    if (!layout_.blanks.empty()) {
      BlankRun& back = layout_.blanks.back();
      if (back.row == row && back.style == xf && back.last + 1 == col) {
        back.last = col;
        return;
      }
    }
    layout_.blanks.push_back(BlankRun{row, col, col, xf});
  }
  void add_text(uint16_t row, uint16_t col, uint16_t xf, std::string text) {
    cells_.push_back(
        RangeCell::string(row, col, xf, static_cast<uint32_t>(own_.size()), true));
    own_.push_back(std::move(text));
  }
  // A LABEL or RSTRING text (16-bit count), STRING too.
  std::string cell_text(std::vector<std::span<const uint8_t>> pieces);
  // A BIFF2 LABEL or STRING text: 8-bit count, bytes in the code page.
  std::string short_text(std::span<const uint8_t> d, size_t at) const;
  // The saved result of a FORMULA whose 8-byte result starts at `at`.
  void on_formula(std::span<const uint8_t> d, size_t at, uint16_t row, uint16_t col,
                  uint16_t xf);
  // The cell records of Excel 2.x: row, column, three attribute bytes.
  void on_biff2_record(const BiffRecord& rec);
  // The records of the sheet's layout; any other record is passed over.
  void on_layout_record(const BiffRecord& rec);

  const WorkbookGlobals& globals_;
  const CodePageDecoder decoder_;
  const bool biff8_;
  const bool biff2_;
  uint16_t ixfe_ = 0;  // BIFF2: the XF an IXFE record gave the next cell
  std::vector<RangeCell> cells_;
  std::vector<std::string> own_;
  std::optional<PendingText> pending_;
  SheetLayout layout_;
  bool seen_window_ = false;
};

void SheetBuilder::on_layout_record(const BiffRecord& rec) {
  const std::span<const uint8_t> d = rec.data;
  switch (rec.id) {
    case record::kRow:
      // Row, first and last column, height in twips, two spare words, then
      // flags: the row is hidden when 0x20 is set.
      // With flag 0x80 the row is formatted as a whole, by the XF in bits
      // 16-27. A row of the default height that is neither hidden nor
      // formatted says nothing; most rows are such, and the default comes
      // before them.
      if (d.size() >= 16) {
        const uint32_t flags = load_u32(d, 12);
        const RowFormat row{load_u16(d, 0), static_cast<uint16_t>(load_u16(d, 6) & 0x7FFF),
                            (flags & 0x20) != 0,
                            static_cast<uint16_t>((flags & 0x80) != 0 ? (flags >> 16) & 0x0FFF : 0)};
        if (row.hidden || row.xf != 0 || row.twips != layout_.default_row_twips) {
          layout_.rows.push_back(row);
        }
      }
      return;
    case record::kDefaultRowHeight:
      // Flags, then the height; with flag 0x02 (rows hidden by default) it
      // is the height of hidden rows instead, which says nothing.
      if (d.size() >= 4 && (load_u16(d, 0) & 0x02) == 0) {
        layout_.default_row_twips = load_u16(d, 2);
      }
      return;
    case record::kColInfo:
      // First and last column, width in 1/256 of a character, XF, flags
      // (hidden 0x01).
      if (d.size() >= 10) {
        const uint16_t first = load_u16(d, 0), last = load_u16(d, 2);
        if (first <= last) {
          layout_.columns.push_back(ColumnFormat{first, last, load_u16(d, 4),
                                                 (load_u16(d, 8) & 0x01) != 0, load_u16(d, 6)});
        }
      }
      return;
    case record::kMergedCells: {
      // A count, then that many ranges: first and last row, first and last
      // column. One-cell and backwards ranges are no merges.
      if (d.size() < 2) return;
      const size_t count = std::min<size_t>(load_u16(d, 0), (d.size() - 2) / 8);
      for (size_t i = 0; i < count; ++i) {
        const size_t at = 2 + i * 8;
        const MergeRange range{load_u16(d, at), load_u16(d, at + 4), load_u16(d, at + 2),
                               load_u16(d, at + 6)};
        if (range.r0 > range.r1 || range.c0 > range.c1) continue;
        if (range.r0 == range.r1 && range.c0 == range.c1) continue;
        layout_.merges.push_back(range);
      }
      return;
    }
    case record::kWindow2:
      // The sheet's first window: flag 0x02 shows the gridlines. Later
      // windows do not change what the sheet opens with.
      if (!seen_window_ && d.size() >= 2) {
        seen_window_ = true;
        layout_.gridlines = (load_u16(d, 0) & 0x02) != 0;
      }
      return;
    default:
      return;
  }
}

std::string SheetBuilder::cell_text(std::vector<std::span<const uint8_t>> pieces) {
  std::string text;
  if (biff8_) {
    PieceReader reader(std::move(pieces));
    (void)read_unicode_string(reader, true, text);  // keep what was read
    return text;
  }
  const std::span<const uint8_t> d = pieces.front();
  if (d.size() < 2) return text;
  const size_t count = std::min<size_t>(load_u16(d, 0), d.size() - 2);
  decoder_.append(text, d.subspan(2, count));
  return text;
}

std::string SheetBuilder::short_text(std::span<const uint8_t> d, size_t at) const {
  std::string text;
  if (d.size() <= at) return text;
  const size_t count = std::min<size_t>(d[at], d.size() - at - 1);
  decoder_.append(text, d.subspan(at + 1, count));
  return text;
}

void SheetBuilder::on_formula(std::span<const uint8_t> d, size_t at, uint16_t row,
                              uint16_t col, uint16_t xf) {
  if (d.size() < at + 8) return;
  if (load_u16(d, at + 6) != 0xFFFF) {
    add_number(row, col, xf, std::bit_cast<double>(load_u64(d, at)));
    return;
  }
  switch (d[at]) {
    case 0x00: pending_ = PendingText{row, col, xf}; break;
    case 0x01: cells_.push_back(RangeCell::boolean(row, col, xf, d[at + 2] != 0)); break;
    case 0x02: cells_.push_back(RangeCell::error(row, col, xf, d[at + 2])); break;
    default: break;  // 0x03: an empty text, which shows nothing
  }
}

void SheetBuilder::on_biff2_record(const BiffRecord& rec) {
  const std::span<const uint8_t> d = rec.data;
  if (rec.id == record::kIxfe2) {
    if (d.size() >= 2) ixfe_ = load_u16(d, 0);
    return;
  }
  if (rec.id == record::kString2) {
    if (pending_) {
      add_text(pending_->row, pending_->col, pending_->xf, short_text(d, 0));
      pending_.reset();
    }
    return;
  }
  pending_.reset();
  if (d.size() < 7) return;
  const uint16_t row = load_u16(d, 0);
  const uint16_t col = load_u16(d, 2);
  // The XF in the low 6 bits of the first attribute byte, 63 meaning the one
  // of the IXFE record before; without XF records, the format in the second.
  uint16_t xf = d[4] & 0x3F;
  if (xf == 63) xf = ixfe_;
  if (globals_.biff2_cell_formats) xf = d[5] & 0x3F;
  switch (rec.id) {
    case record::kInteger2:
      if (d.size() >= 9) add_number(row, col, xf, load_u16(d, 7));
      break;
    case record::kNumber2:
      if (d.size() >= 15) add_number(row, col, xf, std::bit_cast<double>(load_u64(d, 7)));
      break;
    case record::kLabel2:
      add_text(row, col, xf, short_text(d, 7));
      break;
    case record::kBoolErr2:
      if (d.size() < 9) break;
      if (d[8] == 0) {
        cells_.push_back(RangeCell::boolean(row, col, xf, d[7] != 0));
      } else {
        cells_.push_back(RangeCell::error(row, col, xf, d[7]));
      }
      break;
    case record::kFormula:
      on_formula(d, 7, row, col, xf);
      break;
    default:  // BLANK
      break;
  }
}

void SheetBuilder::on_record(const BiffRecord& rec, RecordCursor& cursor) {
  if (biff2_) {
    switch (rec.id) {
      case record::kBlank2: case record::kInteger2: case record::kNumber2:
      case record::kLabel2: case record::kBoolErr2: case record::kFormula:
      case record::kString2: case record::kIxfe2:
        on_biff2_record(rec);
        return;
      default:
        break;
    }
  }
  const std::span<const uint8_t> d = rec.data;
  if (rec.id == record::kString) {
    if (pending_) {
      add_text(pending_->row, pending_->col, pending_->xf, cell_text(cursor.take_continues(rec)));
      pending_.reset();
    }
    return;
  }
  // Every cell record starts with row, column and XF index.
  switch (rec.id) {
    case record::kNumber: case record::kRk: case record::kMulRk: case record::kLabelSst:
    case record::kLabel: case record::kRString: case record::kBoolErr: case record::kFormula:
    case record::kFormula3: case record::kFormula4: case record::kBlank: case record::kMulBlank:
      break;
    default:
      on_layout_record(rec);
      return;
  }
  // A cell record ends the wait of a text formula whose STRING never came.
  pending_.reset();
  if (d.size() < 6) return;
  const uint16_t row = load_u16(d, 0);
  const uint16_t col = load_u16(d, 2);
  const uint16_t xf = load_u16(d, 4);
  switch (rec.id) {
    case record::kNumber:
      if (d.size() >= 14) add_number(row, col, xf, std::bit_cast<double>(load_u64(d, 6)));
      break;
    case record::kRk:
      if (d.size() >= 10) add_number(row, col, xf, decode_rk(load_u32(d, 6)));
      break;
    case record::kMulRk: {
      // Row, first column, then (XF, RK) pairs, then the last column.
      const size_t pairs = (d.size() - 6) / 6;
      for (size_t i = 0; i < pairs; ++i) {
        const size_t at = 4 + i * 6;
        const uint32_t c = uint32_t{col} + static_cast<uint32_t>(i);
        if (c > 0xFFFF) break;
        add_number(row, static_cast<uint16_t>(c), load_u16(d, at), decode_rk(load_u32(d, at + 2)));
      }
      break;
    }
    case record::kLabelSst:
      if (d.size() >= 10) {
        cells_.push_back(RangeCell::string(row, col, xf, load_u32(d, 6), false));
      }
      break;
    case record::kLabel:
    case record::kRString: {
      std::vector<std::span<const uint8_t>> pieces{d.subspan(6)};
      add_text(row, col, xf, cell_text(std::move(pieces)));
      break;
    }
    case record::kBoolErr:
      if (d.size() < 8) break;
      if (d[7] == 0) {
        cells_.push_back(RangeCell::boolean(row, col, xf, d[6] != 0));
      } else {
        cells_.push_back(RangeCell::error(row, col, xf, d[6]));
      }
      break;
    case record::kFormula:
    case record::kFormula3:
    case record::kFormula4:
      on_formula(d, 6, row, col, xf);
      break;
    case record::kBlank:
      add_blank(row, col, xf);
      break;
    case record::kMulBlank: {
      // Row, first column, an XF per column, then the last column.
      const size_t count = (d.size() - 6) / 2;
      for (size_t i = 0; i < count; ++i) {
        const uint32_t c = uint32_t{col} + static_cast<uint32_t>(i);
        if (c > 0xFFFF) break;
        add_blank(row, static_cast<uint16_t>(c), load_u16(d, 4 + i * 2));
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace

Result<CellRange, std::string> read_sheet_cells(std::span<const uint8_t> stream,
                                                const WorkbookGlobals& globals,
                                                const SheetMeta& sheet) {
  if (sheet.offset >= stream.size()) {
    return fail(std::string("sheet \"" + sheet.name + "\" starts outside the workbook stream"));
  }
  RecordCursor cursor(stream, sheet.offset);
  auto bof = cursor.next();
  if (!bof || !record::is_bof(bof->id)) {
    return fail(std::string("no BOF record where sheet \"" + sheet.name + "\" starts"));
  }
  SheetBuilder builder(globals);
  // Embedded charts nest their own BOF ... EOF substreams.
  uint32_t depth = 1;
  while (auto rec = cursor.next()) {
    if (record::is_bof(rec->id)) {
      ++depth;
    } else if (rec->id == record::kEof) {
      if (--depth == 0) break;
    } else if (depth == 1) {
      builder.on_record(*rec, cursor);
    }
  }
  return builder.finish();
}

}  // namespace lumacel::xls
