#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "loaded_sheet.h"

namespace lumacel {
namespace {

namespace w = testing::xlsb;
using testing::load_records;
using testing::XlsbBuilder;

std::string load_error(const std::string& records) { return load_records(records).error; }

TEST(ReadSheetBin, DecodesTheFourRkForms) {
  const struct {
    uint32_t rk;
    double value;
  } cases[] = {
      {0x00000196, 101},         // integer
      {0x00000197, 1.01},        // integer / 100
      {0x3FF00000, 1.0},         // top of a double
      {0x3FF00001, 0.01},        // top of a double / 100
      {0xFFFFFFFE, -1},          // negative integer: arithmetic shift
      {0xC0240000, -10.0},       // negative double
  };
  std::string records = w::row(0);
  for (uint32_t i = 0; i < std::size(cases); ++i) {
    records += w::cell(w::kRk, i, 0, w::u32(cases[i].rk));
  }
  const auto sheet = load_records(records);
  ASSERT_EQ(sheet.error, "");
  for (uint32_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(sheet.cell(0, i).cell_tag(), CellTag::Number) << i;
    EXPECT_EQ(sheet.cell(0, i).number, cases[i].value) << std::hex << cases[i].rk;
  }
}

TEST(ReadSheetBin, StoresEveryKindOfCell) {
  const std::string records =
      w::row(0) +
      w::cell(w::kNumber, 0, 7, w::f64(1.5)) +
      w::cell(w::kSharedString, 1, 0, w::u32(12)) +
      w::cell(w::kText, 2, 0, w::wide("a_x000D_b \xE2\x82\xAC\xF0\x9F\x98\x80")) +
      w::cell(w::kRichText, 3, 0, w::u8(1) + w::wide("rich") + w::u32(1) + w::u32(0x00020000)) +
      w::cell(w::kBool, 4, 0, w::u8(1)) +
      w::cell(w::kBool, 5, 0, w::u8(0)) +
      w::cell(w::kError, 6, 0, w::u8(0x2A)) +
      w::cell(w::kError, 7, 0, w::u8(0x2C)) +
      w::cell(w::kBlank, 8, 3, "") +
      // Formula cells: the cached value, then flags and the formula itself.
      w::cell(w::kFormulaNumber, 9, 0, w::f64(-2.25) + w::u16(0) + w::u32(3) + "abc") +
      w::cell(w::kFormulaText, 10, 0, w::wide("") + w::u16(0) + w::u32(0)) +
      w::cell(w::kFormulaBool, 11, 0, w::u8(1) + w::u16(0) + w::u32(0)) +
      w::cell(w::kFormulaError, 12, 0, w::u8(0x07) + w::u16(0) + w::u32(0)) +
      // Style flags in the high byte do not count; unpaired surrogates become U+FFFD.
      w::cell(w::kText, 13, 0x0300FFFF, w::wide_units(u"x\xD800y\xDC00")) +
      w::cell(w::kNumber, 14, 0, w::f64(std::numeric_limits<double>::infinity()));
  const auto sheet = load_records(records);
  ASSERT_EQ(sheet.error, "");
  EXPECT_EQ(sheet.cell(0, 0).number, 1.5);
  EXPECT_EQ(sheet.cell(0, 0).style, 7);
  EXPECT_EQ(sheet.cell(0, 1).cell_tag(), CellTag::SharedString);
  EXPECT_EQ(sheet.cell(0, 1).index, 12u);
  EXPECT_EQ(sheet.pooled(0, 2), "a_x000D_b \xE2\x82\xAC\xF0\x9F\x98\x80");  // no escape decoding
  EXPECT_EQ(sheet.pooled(0, 3), "rich");
  EXPECT_EQ(sheet.cell(0, 4).cell_tag(), CellTag::Bool);
  EXPECT_EQ(sheet.cell(0, 4).byte, 1);
  EXPECT_EQ(sheet.cell(0, 5).byte, 0);
  EXPECT_EQ(sheet.cell(0, 6).cell_tag(), CellTag::Error);
  EXPECT_EQ(sheet.cell(0, 6).byte, static_cast<uint8_t>(ErrorCode::NA));
  EXPECT_EQ(sheet.pooled(0, 7), "#ERROR 0x2c");
  EXPECT_EQ(sheet.cell(0, 8).cell_tag(), CellTag::Empty);
  EXPECT_EQ(sheet.cell(0, 9).number, -2.25);
  EXPECT_EQ(sheet.cell(0, 10).cell_tag(), CellTag::PooledString);
  EXPECT_EQ(sheet.pooled(0, 10), "");
  EXPECT_EQ(sheet.cell(0, 11).byte, 1);
  EXPECT_EQ(sheet.cell(0, 12).byte, static_cast<uint8_t>(ErrorCode::Div0));
  EXPECT_EQ(sheet.pooled(0, 13), "x\xEF\xBF\xBDy\xEF\xBF\xBD");
  EXPECT_EQ(sheet.cell(0, 13).style, 0xFFFF);
  EXPECT_EQ(sheet.cell(0, 14).number, std::numeric_limits<double>::infinity());
}

TEST(ReadSheetBin, MapsEveryErrorByte) {
  const uint8_t bytes[] = {0x00, 0x07, 0x0F, 0x17, 0x1D, 0x24, 0x2A, 0x2B};
  std::string records = w::row(0);
  for (uint32_t i = 0; i < std::size(bytes); ++i) {
    records += w::cell(w::kError, i, 0, w::u8(bytes[i]));
  }
  records += w::cell(w::kError, 8, 0, w::u8(0xFF));
  const auto sheet = load_records(records);
  ASSERT_EQ(sheet.error, "");
  for (uint32_t i = 0; i < std::size(bytes); ++i) EXPECT_EQ(sheet.cell(0, i).byte, i) << i;
  EXPECT_EQ(sheet.pooled(0, 8), "#ERROR 0xff");
}

TEST(ReadSheetBin, RefusesBadRecordsWithTheirTexts) {
  const std::string short_text = "parse: xlsb record is too short";
  const struct {
    const char* name;
    std::string records;
    std::string error;
  } cases[] = {
      {"row out of range", w::row(1'048'576), "parse: row 1048576 is out of range"},
      {"short row header", w::record(w::kRow, "abc"), short_text},
      {"cell before any row", w::cell(w::kNumber, 0, 0, w::f64(1)), "parse: cell before any row"},
      {"column out of range", w::row(0) + w::cell(w::kNumber, 16'384, 0, w::f64(1)),
       "parse: column 16384 is out of range"},
      {"style index too large", w::row(0) + w::cell(w::kNumber, 0, 0x00010000, w::f64(1)),
       "parse: style index too large"},
      {"cell without column", w::row(0) + w::record(w::kNumber, "abc"), short_text},
      {"cell without style", w::row(0) + w::record(w::kNumber, w::u32(0) + "abc"), short_text},
      {"bool of 8 bytes", w::row(0) + w::cell(w::kBool, 0, 0, ""), short_text},
      {"error of 8 bytes", w::row(0) + w::cell(w::kFormulaError, 0, 0, ""), short_text},
      {"short rk", w::row(0) + w::cell(w::kRk, 0, 0, "abc"), short_text},
      {"short number", w::row(0) + w::cell(w::kFormulaNumber, 0, 0, "1234567"), short_text},
      {"short string index", w::row(0) + w::cell(w::kSharedString, 0, 0, "ab"), short_text},
      {"text past the record", w::row(0) + w::cell(w::kText, 0, 0, w::u32(3) + "abcd"),
       short_text},
      {"absent text", w::row(0) + w::cell(w::kText, 0, 0, w::absent_wide()), short_text},
      {"rich text without flag", w::row(0) + w::cell(w::kRichText, 0, 0, ""), short_text},
      {"column info of 14 bytes",
       w::record(w::kColumnInfo, w::u32(0) + w::u32(3) + w::u32(256) + "ab"), short_text},
      {"column info of 7 bytes", w::record(w::kColumnInfo, "1234567"), short_text},
  };
  for (const auto& c : cases) EXPECT_EQ(load_error(c.records), c.error) << c.name;
}

TEST(ReadSheetBin, ReportsRowsHiddenRowsColumnsAndWidths) {
  const std::string records =
      w::column_info(0, 2, 0, true) + w::column_info(4, 4, 3200, false) +
      w::column_info(3, 16'384, 256, true) +  // past the last column: ignored
      w::column_info(6, 5, 256, true) +       // last before first: ignored
      w::record(w::kColumnInfo, w::u32(9) + w::u32(2)) +  // ignored before its length counts
      w::record(w::kSheetDimension, w::u32(0) + w::u32(999'999) + w::u32(0) + w::u32(9)) +
      w::row(1, true) + w::row(2, true) + w::cell(w::kNumber, 0, 0, w::f64(3)) +
      w::record(w::kRow, w::u32(5)) +  // a short header: no flags, not hidden
      w::cell(w::kNumber, 1, 0, w::f64(6));
  const auto sheet = load_records(records);
  ASSERT_EQ(sheet.error, "");
  EXPECT_EQ(sheet.cell(2, 0).number, 3);
  EXPECT_EQ(sheet.cell(5, 1).number, 6);
  EXPECT_EQ(sheet.state->rows_seen.load(), 6u);
  EXPECT_EQ(sheet.state->declared_rows.load(), 0u);
  const auto access = sheet.state->read_store();
  const SheetStore& store = *access;
  EXPECT_EQ(store.hidden_rows(), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(store.hidden_cols(), (std::vector<uint32_t>{0, 1, 2}));
  ASSERT_EQ(store.col_widths().size(), 2u);
  EXPECT_EQ(store.col_widths()[0].first, 0u);
  EXPECT_EQ(store.col_widths()[0].width, 0.0f);
  EXPECT_EQ(store.col_widths()[1].first, 4u);
  EXPECT_EQ(store.col_widths()[1].last, 4u);
  EXPECT_EQ(store.col_widths()[1].width, 12.5f);
}

TEST(ReadSheetBin, RowHeightsBesideTheSheetDefault) {
  // The sheet's format info: default column width, then the default row height.
  const std::string format_info =
      w::record(485, w::u32(0) + w::u16(8) + w::u16(255) + w::u32(0));
  const auto row_of = [](uint32_t index, uint16_t twips) {
    return w::record(w::kRow, w::u32(index) + w::u32(0) + w::u16(twips) + w::u8(0) + w::u8(0) +
                                  w::u8(0) + w::u32(0));
  };
  const std::string records = format_info + row_of(0, 600) + row_of(1, 255) +  // the default
                              row_of(2, 0) +                                     // no height
                              row_of(3, 9000) +                                  // held
                              w::record(w::kRow, w::u32(4) + w::u32(0)) +        // short header
                              w::cell(w::kNumber, 0, 0, w::f64(1));
  const auto sheet = load_records(records);
  ASSERT_EQ(sheet.error, "");
  EXPECT_EQ(sheet.state->default_row_twips.load(), 255u);
  EXPECT_EQ(sheet.state->row_heights(0),
            (std::vector<RowHeight>{{0, 600}, {3, MAX_ROW_TWIPS}}));
  EXPECT_EQ(sheet.cell(4, 0).number, 1);
}

TEST(ReadSheetBin, TheFirstViewSaysWhetherGridlinesShow) {
  const auto view = [](uint16_t flags) { return w::record(137, w::u16(flags) + w::u32(0)); };
  const std::string cell = w::row(0) + w::cell(w::kNumber, 0, 0, w::f64(1));
  const struct {
    std::string views;
    bool hidden;
  } cases[] = {
      {"", false},
      {view(0x03DC), false},           // as saved: gridlines on, the sheet selected
      {view(0x0398), true},            // gridlines off
      {view(0x039C) + view(0x0398), false},  // a second window's view counts for nothing
      {w::record(137, "x"), false},    // too short to say
  };
  for (const auto& c : cases) {
    const auto sheet = load_records(c.views + cell);
    ASSERT_EQ(sheet.error, "");
    EXPECT_EQ(sheet.state->gridlines_hidden.load(), c.hidden);
    EXPECT_EQ(sheet.cell(0, 0).number, 1);
  }
}

TEST(ReadSheetBin, MergedRangesAfterTheCells) {
  const auto merge = [](uint32_t r0, uint32_t r1, uint32_t c0, uint32_t c1) {
    return w::record(176, w::u32(r0) + w::u32(r1) + w::u32(c0) + w::u32(c1));
  };
  const std::string records = w::row(0) + w::cell(w::kNumber, 0, 0, w::f64(1)) +
                              w::record(w::kEndSheetData, "") + w::record(177, w::u32(6)) +
                              merge(0, 1, 0, 1) + merge(2, 2, 0, 3) +
                              merge(4, 4, 4, 4) +              // one cell
                              merge(5, 3, 0, 0) +              // backwards
                              merge(0, 2'000'000, 0, 1) +      // past the last row
                              w::record(176, w::u32(1)) +      // short
                              merge(9, 999, 26, 27);
  const auto sheet = load_records(records);
  ASSERT_EQ(sheet.error, "");
  EXPECT_EQ(sheet.state->merges(),
            (std::vector<MergeRange>{{0, 0, 1, 1}, {2, 0, 2, 3}, {9, 26, 999, 27}}));
  EXPECT_EQ(sheet.cell(0, 0).number, 1);
}

TEST(ReadSheetBin, StopsAtTheEndOfSheetDataOrOfThePart) {
  // Records after the end of the sheet data hold no cells.
  const std::string after_end = w::row(0) + w::cell(w::kNumber, 0, 0, w::f64(1)) +
                                w::record(w::kEndSheetData, "") + w::record(w::kRow, "x");
  const auto sheet = load_records(after_end);
  EXPECT_EQ(sheet.error, "");
  EXPECT_EQ(sheet.cell(0, 0).number, 1);
  EXPECT_EQ(sheet.state->rows_seen.load(), 1u);

  // A part that just ends finishes its last row; one cut inside a record
  // fails.
  const std::string whole = w::row(3) + w::cell(w::kNumber, 0, 0, w::f64(4));
  const auto ended = testing::load_package(
      XlsbBuilder().sheet("S", "").part("xl/worksheets/sheet1.bin", whole).build());
  EXPECT_EQ(ended.error, "");
  EXPECT_EQ(ended.cell(3, 0).number, 4);
  EXPECT_EQ(ended.state->rows_seen.load(), 4u);
  const std::string cut = whole + std::string("\x05\x90", 2);
  EXPECT_EQ(testing::load_package(
                XlsbBuilder().sheet("S", "").part("xl/worksheets/sheet1.bin", cut).build())
                .error,
            "parse: xlsb record is too short");
}

TEST(ReadSheetBin, StopsAtTheNextRowHeaderWhenCancelled) {
  std::string records;
  for (uint32_t r = 0; r < 100; ++r) records += w::row(r) + w::cell(w::kRk, 0, 0, w::u32(6));
  const auto sheet = load_records(records, true);
  EXPECT_TRUE(sheet.cancelled);
  EXPECT_EQ(sheet.error, "");  // a cancel is not a failure
  EXPECT_TRUE(sheet.state->done.load());
  EXPECT_EQ(sheet.state->rows_seen.load(), 0u);  // the first row was never finished
  EXPECT_EQ(sheet.state->read_store()->cells(), 0u);
}

TEST(ReadSheetBin, CountsEveryByteAndFlushesInBatches) {
  std::string records;
  for (uint32_t r = 0; r < 30'000; ++r) {
    records += w::row(r) + w::cell(w::kRk, 0, 0, w::u32((r << 2) | 2)) +
               w::cell(w::kText, 1, 0, w::wide("t" + std::to_string(r % 7)));
  }
  const std::string bytes = XlsbBuilder().sheet("S", records).build();
  const testing::TempFile file(bytes, ".xlsb");
  auto package = open_package(file.path());
  ASSERT_TRUE(package) << package.error().text();
  const auto sheet = testing::load_sheet(*package, 0);
  ASSERT_EQ(sheet.error, "");
  EXPECT_EQ(sheet.state->bytes_done.load(), package->sheets[0].part_size);
  EXPECT_EQ(sheet.state->rows_seen.load(), 30'000u);
  EXPECT_EQ(sheet.cell(29'999, 0).number, 29'999);
  EXPECT_EQ(sheet.pooled(29'999, 1), "t" + std::to_string(29'999 % 7));
  // Repeated texts share one pooled string.
  EXPECT_EQ(sheet.cell(7, 1).index, sheet.cell(0, 1).index);
  EXPECT_NE(sheet.cell(1, 1).index, sheet.cell(0, 1).index);
  EXPECT_EQ(sheet.state->read_store()->strings().size(), 7u);
}

TEST(ReadSheetBin, OutOfOrderRowsEndTheLoadThroughTheStore) {
  const std::string records = w::row(20'000) + w::cell(w::kNumber, 0, 0, w::f64(1)) + w::row(2) +
                              w::cell(w::kNumber, 0, 0, w::f64(2));
  EXPECT_EQ(load_error(records), "parse: rows out of order");
}

// A blank cell record with a style is a formatted blank (drawn, part of the
// extent, never a value); one without a style is nothing at all.
TEST(ReadSheetBin, BlankCellsWithAStyleBecomeFormattedBlanks) {
  const std::string records = w::row(0) + w::cell(w::kNumber, 0, 0, w::f64(1)) +
                              w::cell(w::kBlank, 1, 4, "") + w::cell(w::kBlank, 2, 4, "") +
                              w::cell(w::kBlank, 3, 0, "") + w::row(2) +
                              w::cell(w::kBlank, 5, 6, "");
  const auto sheet = load_records(records);
  ASSERT_EQ(sheet.error, "");
  const auto store = sheet.state->read_store();
  EXPECT_EQ(store->cells(), 1u);
  EXPECT_EQ(store->get_cell(0, 1).cell_tag(), CellTag::Empty);
  const std::vector<BlankRun> expected = {{0, 1, 2, 4}, {2, 5, 5, 6}};
  EXPECT_EQ(std::vector<BlankRun>(store->blanks().runs().begin(), store->blanks().runs().end()),
            expected);
  EXPECT_EQ(store->used_rows(), 3u);
  EXPECT_EQ(store->used_cols(), 6u);
  EXPECT_EQ(store->rows(), 1u);
}

// A row header whose format applies (the ghost-dirty flag) formats the whole
// row; a column record's format index formats its columns.
TEST(ReadSheetBin, RowAndColumnFormatsBecomeWholeRowAndColumnStyles) {
  const std::string records =
      w::record(w::kColumnInfo, w::u32(2) + w::u32(4) + w::u32(2560) + w::u32(7) + w::u16(0)) +
      w::record(w::kRow, w::u32(0) + w::u32(5) + w::u16(300) + w::u8(0) + w::u8(0x40) + w::u8(0) +
                             w::u32(0)) +
      w::cell(w::kNumber, 0, 0, w::f64(1)) +
      w::record(w::kRow, w::u32(1) + w::u32(6) + w::u16(300) + w::u8(0) + w::u8(0) + w::u8(0) +
                             w::u32(0)) +
      w::cell(w::kNumber, 0, 0, w::f64(2));
  const auto sheet = load_records(records);
  ASSERT_EQ(sheet.error, "");
  const auto store = sheet.state->read_store();
  EXPECT_EQ(store->blanks().row_style(0), std::optional<uint16_t>(5));
  EXPECT_EQ(store->blanks().row_style(1), std::nullopt) << "a style without the flag";
  EXPECT_EQ(store->blanks().column_style(1), 0);
  EXPECT_EQ(store->blanks().column_style(2), 7);
  EXPECT_EQ(store->blanks().column_style(4), 7);
  EXPECT_EQ(store->used_cols(), 1u);
}

}  // namespace
}  // namespace lumacel
