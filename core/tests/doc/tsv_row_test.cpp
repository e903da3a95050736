#include "doc/tsv_row.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

#include "format/format_table.h"

namespace lumacel {
namespace {

TEST(TsvRow, RawNumbers) {
  const std::vector<std::pair<double, std::string>> cases = {
      {1, "1"},
      {0.1, "0.1"},
      {44927, "44927"},
      {-2.5, "-2.5"},
      {1e21, "1000000000000000000000"},
      {1.5e-7, "0.00000015"},
      {-0.0, "-0"},
      {0.30000000000000004, "0.30000000000000004"},
      {std::numeric_limits<double>::denorm_min(), "0." + std::string(323, '0') + "5"},
      {std::numeric_limits<double>::quiet_NaN(), "#NUM!"},
      {-std::numeric_limits<double>::infinity(), "#NUM!"},
  };
  for (const auto& [value, expected] : cases) {
    std::string out;
    append_raw_number(out, value);
    EXPECT_EQ(out, expected) << value;
  }
  std::string max;
  append_raw_number(max, std::numeric_limits<double>::max());
  EXPECT_EQ(max.size(), 309u);
}

TEST(TsvRow, QuotesFieldsThatNeedIt) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "plain"},
      {"", ""},
      {"a\"b", "\"a\"\"b\""},
      {"a\tb", "\"a\tb\""},
      {"line\nbreak", "\"line\nbreak\""},
      {"cr\r", "\"cr\r\""},
      {"\"", "\"\"\"\""},
  };
  for (const auto& [text, expected] : cases) {
    std::string out;
    append_tsv_field(out, text);
    EXPECT_EQ(out, expected);
  }
}

class TsvRowStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // Row 0: 0.1 as percent, a date, text with a tab, (D empty), TRUE.
    ASSERT_TRUE(store_.append_cell(0, 0, 1, CellValue::number(0.1)));
    ASSERT_TRUE(store_.append_cell(0, 1, 2, CellValue::number(44927)));
    ASSERT_TRUE(store_.append_cell(0, 2, 0, CellValue::pooled_string(store_.intern("a\tb"))));
    ASSERT_TRUE(store_.append_cell(0, 4, 0, CellValue::boolean(true)));
    // Row 1: a text whose line break is inside its quotes; row 2: a shared
    // string styled "Item "@.
    ASSERT_TRUE(store_.append_cell(1, 0, 0, CellValue::pooled_string(store_.intern("x\r\ny"))));
    ASSERT_TRUE(store_.append_cell(2, 1, 3, CellValue::shared_string(0)));
    ColumnLayoutBuilder columns;
    columns.add(1, 1, true, false, 0, MAX_SHEET_COLS - 1);
    store_.set_columns(columns.build());
    store_.finish();
  }

  std::string row(uint32_t r, uint32_t c0, uint32_t last, TsvOptions options,
                  uint64_t* cells = nullptr, const SharedTextLookup& shared = {}) const {
    const std::vector<uint32_t> ids = {0, 9, 165, 166};
    const auto table = std::make_shared<const FormatTable>(resolve_style_formats(
        ids, {{165, "yyyy-mm-dd"}, {166, "\"Item \"@"}}, "yyyy-mm-dd"));
    const CellRenderer renderer(table, nullptr, false);
    std::string out;
    const uint64_t written = append_tsv_row(out, store_, renderer, r, c0, last, options, shared);
    if (cells) *cells = written;
    return out;
  }

  SheetStore store_;
};

TEST_F(TsvRowStore, DisplayedTexts) {
  uint64_t cells = 0;
  EXPECT_EQ(row(0, 0, 5, {}, &cells), "10%\t2023-01-01\t\"a\tb\"\t\tTRUE\t\r\n");
  EXPECT_EQ(cells, 6u);
}

TEST_F(TsvRowStore, RawNumbers) {
  EXPECT_EQ(row(0, 0, 1, {.raw = true}), "0.1\t44927\r\n");
}

TEST_F(TsvRowStore, HiddenColumnsLeaveNoField) {
  uint64_t cells = 0;
  EXPECT_EQ(row(0, 0, 2, {.skip_hidden_cols = true}, &cells), "10%\t\"a\tb\"\r\n");
  EXPECT_EQ(cells, 2u);
  EXPECT_EQ(row(0, 1, 1, {.skip_hidden_cols = true}, &cells), "\r\n");
  EXPECT_EQ(cells, 0u);
}

TEST_F(TsvRowStore, EmptyCellIsJustTheLineEnd) {
  uint64_t cells = 0;
  EXPECT_EQ(row(7, 3, 3, {}, &cells), "\r\n");
  EXPECT_EQ(cells, 1u);
}

TEST_F(TsvRowStore, LookedUpSharedStringsShowThroughTheirStyle) {
  const SharedTextLookup shared = [](uint32_t index) -> std::optional<std::string_view> {
    if (index == 0) return std::string_view("a\"b");
    return std::nullopt;
  };
  EXPECT_EQ(row(2, 0, 1, {}, nullptr, shared), "\t\"Item a\"\"b\"\r\n");
}

// Rows written with fewer columns and widened afterwards read exactly as the
// same rows written with all the columns, a line break inside quotes too.
TEST_F(TsvRowStore, WidenedRowsReadAsRowsWrittenWide) {
  std::string narrow;
  std::vector<uint32_t> row_ends;
  for (uint32_t r = 0; r < 3; ++r) {
    narrow += row(r, 0, 4, {});
    row_ends.push_back(static_cast<uint32_t>(narrow.size() - 2));
  }
  std::string widened = "before|";
  append_widened_rows(widened, narrow, row_ends, 3);
  EXPECT_EQ(widened, "before|" + row(0, 0, 7, {}) + row(1, 0, 7, {}) + row(2, 0, 7, {}));
  EXPECT_NE(row(1, 0, 7, {}).find("\"x\r\ny\"\t\t\t"), std::string::npos);
}

// The row writer reads each column through a cursor that keeps its place
// and renders numbers and texts through what it looked up for the column's
// last style; it must write exactly what the cell-by-cell form (the
// renderer, cell by cell) writes: in any row order, over dense and gapped
// chunks, style runs, block ends, hidden columns and rows with no cell at
// all; numbers in General form, through plans and formats without one,
// beyond the table and with an unsupported format; texts plain, through a
// text section and needing quotes; shared strings found and not found.
TEST(TsvRowWriter, WritesWhatTheCellByCellFormWrites) {
  SheetStore store;
  std::mt19937 random(7);
  constexpr uint32_t kRows = 2 * BLOCK_ROWS + 300;
  constexpr uint32_t kCols = 7;
  constexpr uint16_t kStyles = 9;  // the last one is beyond the table
  const std::vector<std::string> texts = {"t", "a\tb", "say \"hi\"", "line\nbreak", "long text"};
  for (uint32_t r = 0; r < kRows; ++r) {
    if (r >= BLOCK_ROWS + 100 && r < BLOCK_ROWS + 200) continue;  // rows without cells
    for (uint32_t c = 0; c < kCols; ++c) {
      // Column 0 dense and plain; 1 dense with a style changing every few
      // rows; 2 with gaps; 3 rare; 4 texts; 5 dense until a gap mid-block;
      // 6 shared strings.
      const uint32_t pick = random() % 100;
      if (c == 2 && pick < 40) continue;
      if (c == 3 && pick < 97) continue;
      if (c == 5 && r % BLOCK_ROWS == 5000) continue;
      uint16_t style = c == 1 || c == 4 || c == 6 ? static_cast<uint16_t>(r / 7 % kStyles)
                       : c == 2                   ? 1
                                                  : 0;
      double number = static_cast<double>(pick) / 4 + r;
      if (pick % 3 == 0) number = -number;
      if (pick % 5 == 0) number /= 1000;
      if (pick % 11 == 0) number = 0.1 + 0.2;
      if (pick % 17 == 0) number = 1e17 / (pick + 1);
      CellValue value = CellValue::number(number);
      if (c == 4) value = CellValue::pooled_string(store.intern(texts[pick % texts.size()]));
      if (c == 6) value = CellValue::shared_string(pick % 8);
      if (c == 3) value = CellValue::boolean(pick % 2 == 0);
      ASSERT_TRUE(store.append_cell(r, c, style, value));
    }
  }
  ColumnLayoutBuilder columns;
  columns.add(2, 2, true, false, 0, MAX_SHEET_COLS - 1);
  store.set_columns(columns.build());
  store.finish();
  // General, 0%, the short date, #,##0.00, a literal holding a TAB, a text
  // section, an unsupported code (# ?/?), a date and time with a name.
  const std::vector<uint32_t> ids = {0, 10, 14, 4, 165, 166, 12, 167};
  const auto table = std::make_shared<const FormatTable>(resolve_style_formats(
      ids, {{165, "0.0\"\t\""}, {166, "\"Item \"@"}, {167, "d mmm yyyy h:mm AM/PM"}},
      "yyyy-mm-dd"));
  const CellRenderer renderer(table, nullptr, false);
  const SharedTextLookup shared = [&texts](uint32_t index) -> std::optional<std::string_view> {
    if (index < texts.size()) return texts[index];
    return std::nullopt;
  };

  std::vector<uint32_t> ascending(kRows + 5);  // past the last row too
  for (uint32_t r = 0; r < ascending.size(); ++r) ascending[r] = r;
  std::vector<uint32_t> descending(ascending.rbegin(), ascending.rend());
  std::vector<uint32_t> shuffled = ascending;
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  const std::vector<std::pair<const char*, const std::vector<uint32_t>*>> orders = {
      {"ascending", &ascending}, {"descending", &descending}, {"shuffled", &shuffled}};
  const std::vector<std::pair<uint32_t, uint32_t>> ranges = {{0, kCols - 1}, {2, 4}, {5, 9}};
  for (const auto& [name, order] : orders) {
    for (const auto& [c0, last] : ranges) {
      for (const bool skip_hidden : {false, true}) {
        for (const bool raw : {false, true}) {
          const TsvOptions options{.raw = raw, .skip_hidden_cols = skip_hidden};
          TsvRowWriter writer(store, renderer, c0, last, options, shared);
          std::string expected;
          std::string written;
          uint64_t expected_cells = 0;
          uint64_t written_cells = 0;
          for (const uint32_t r : *order) {
            expected_cells +=
                append_tsv_row(expected, store, renderer, r, c0, last, options, shared);
            written_cells += writer.append(written, r);
          }
          ASSERT_EQ(written, expected)
              << name << " " << c0 << ".." << last << " " << skip_hidden << " " << raw;
          EXPECT_EQ(written_cells, expected_cells);
          // All the rows at once, after a text already there.
          TsvRowWriter at_once(store, renderer, c0, last, options, shared);
          std::string rows = "x";
          std::vector<uint32_t> row_ends;
          EXPECT_EQ(at_once.append_rows(rows, *order, &row_ends), expected_cells);
          ASSERT_EQ(rows, "x" + expected) << name << " " << c0 << ".." << last;
          ASSERT_EQ(row_ends.size(), order->size());
          for (const uint32_t end : row_ends) ASSERT_EQ(rows.substr(end, 2), "\r\n");
        }
      }
    }
  }
}

}  // namespace
}  // namespace lumacel
