#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "doc/package_source.h"
#include "doc/sheet_source.h"
#include "store/sheet_state.h"
#include "store/sheet_writer.h"
#include "support/temp_file.h"
#include "support/workbook_builder.h"
#include "xlsx/cell_text.h"
#include "xlsx/sheet_reader.h"

namespace lumacel {
namespace {

using testing::TempFile;
using testing::WorkbookBuilder;

struct Loaded {
  std::unique_ptr<SheetState> state = std::make_unique<SheetState>();
  std::string error;  // the load's error text, empty when it ended well
  bool cancelled = false;  // the reader stopped at the cancel flag

  StoredCell cell(uint32_t row, uint32_t col) const {
    return state->read_store()->get_cell(row, col);
  }
  std::string pooled(uint32_t row, uint32_t col) const {
    const auto store = state->read_store();
    return std::string(store->strings().text(store->get_cell(row, col).index));
  }
};

// Loads the first sheet of a workbook the way a sheet load does: streamed
// through the sheet's writer and ended by end_load, as every document load
// ends. counts, when given, learns how the cells were read.
Loaded load_package(const std::string& bytes, const std::atomic<bool>* cancel = nullptr,
                    SheetReadCounts* counts = nullptr) {
  Loaded loaded;
  const TempFile file(bytes);
  auto package = open_package(file.path());
  if (!package) {
    loaded.error = package.error().text();
    return loaded;
  }
  SheetState& state = *loaded.state;
  if (cancel != nullptr) state.cancelled = cancel->load();
  auto result = write_sheet(state, [&](SheetWriter& writer) {
    return read_sheet_xml(*package, 0, writer, state.cancelled, state.bytes_done, counts);
  });
  loaded.cancelled = !result && result.error().kind() == ReadError::Kind::Cancelled;
  end_load(state, result);
  loaded.error = state.error().value_or("");
  return loaded;
}

Loaded load_rows(const std::string& rows) { return load_package(WorkbookBuilder().sheet("S", rows).build()); }

// The same rows read as written and, in through_events, with comments placed
// so the fast path cannot take them and the event loop reads every cell.
struct BothReadings {
  Loaded plain, events;
  SheetReadCounts plain_counts, event_counts;
};
BothReadings read_both_ways(const std::string& rows, const std::string& through_events) {
  BothReadings r;
  r.plain = load_package(WorkbookBuilder().sheet("S", rows).build(), nullptr, &r.plain_counts);
  r.events =
      load_package(WorkbookBuilder().sheet("S", through_events).build(), nullptr, &r.event_counts);
  return r;
}

std::string load_error(const std::string& rows) { return load_rows(rows).error; }

TEST(ReadSheet, StoresEveryKindOfCell) {
  const Loaded sheet = load_rows(
      "<row r=\"1\">"
      "<c r=\"A1\"><v>1.5</v></c>"
      "<c r=\"B1\" t=\"s\"><v>+12</v></c>"
      "<c r=\"C1\" t=\"str\"><v>a_x000D_b</v></c>"
      "<c r=\"D1\" t=\"inlineStr\"><is><r><t>Hello </t></r><r><t>World</t></r>"
      "<rPh><t>abc</t></rPh></is></c>"
      "<c r=\"E1\" t=\"b\"><v>1</v></c>"
      "<c r=\"F1\" t=\"e\"><v>#N/A</v></c>"
      "<c r=\"G1\" t=\"e\"><v>#DATA!</v></c>"
      "<c r=\"H1\" t=\"d\"><v>2024-01-31T00:00:00</v></c>"
      "<c r=\"I1\"><f>A1*2</f></c>"
      "<c r=\"J1\" t=\"str\"><f>\"\"</f></c>"
      "<c r=\"K1\" s=\"7\"><v>1e400</v></c>"
      "<c r=\"L1\" t=\"str\"><v>&lt;&#x41;&amp;<![CDATA[<raw>]]></v></c>"
      "</row>");
  ASSERT_EQ(sheet.error, "");
  EXPECT_EQ(sheet.cell(0, 0).cell_tag(), CellTag::Number);
  EXPECT_EQ(sheet.cell(0, 0).number, 1.5);
  EXPECT_EQ(sheet.cell(0, 1).cell_tag(), CellTag::SharedString);
  EXPECT_EQ(sheet.cell(0, 1).index, 12u);
  EXPECT_EQ(sheet.pooled(0, 2), "a\rb");
  EXPECT_EQ(sheet.pooled(0, 3), "Hello World");
  EXPECT_EQ(sheet.cell(0, 4).cell_tag(), CellTag::Bool);
  EXPECT_EQ(sheet.cell(0, 4).byte, 1);
  EXPECT_EQ(sheet.cell(0, 5).cell_tag(), CellTag::Error);
  EXPECT_EQ(sheet.cell(0, 5).byte, static_cast<uint8_t>(ErrorCode::NA));
  EXPECT_EQ(sheet.pooled(0, 6), "#DATA!");
  EXPECT_EQ(sheet.cell(0, 7).cell_tag(), CellTag::Number);  // an ISO date: its serial
  EXPECT_EQ(sheet.cell(0, 7).number, 45322);
  EXPECT_EQ(sheet.cell(0, 8).cell_tag(), CellTag::NotCached);
  EXPECT_EQ(sheet.cell(0, 9).cell_tag(), CellTag::PooledString);
  EXPECT_EQ(sheet.pooled(0, 9), "");
  EXPECT_EQ(sheet.cell(0, 10).number, std::numeric_limits<double>::infinity());
  EXPECT_EQ(sheet.cell(0, 10).style, 7);
  EXPECT_EQ(sheet.pooled(0, 11), "<A&<raw>");
}

TEST(ReadSheet, BooleansAreTrueOnlyForOneAndTrue) {
  const Loaded sheet = load_rows(
      "<row><c t=\"b\"><v>TRUE</v></c><c t=\"b\"><v>0</v></c><c t=\"b\"><v>true</v></c>"
      "<c t=\"b\"><v>1</v></c></row>");
  ASSERT_EQ(sheet.error, "");
  EXPECT_EQ(sheet.cell(0, 0).byte, 0);
  EXPECT_EQ(sheet.cell(0, 1).byte, 0);
  EXPECT_EQ(sheet.cell(0, 2).byte, 1);
  EXPECT_EQ(sheet.cell(0, 3).byte, 1);
}

TEST(ReadSheet, PlacesRowsAndCellsWithoutReferences) {
  const Loaded sheet = load_rows(
      "<c><v>0</v></c>"  // before any row: row 0
      "<row r=\"5\"><c r=\"C5\"><v>1</v></c><c><v>2</v></c></row>"
      "<row><c><v>3</v></c><c r=\"D6\" s=\"5\"/><c><v>4</v></c></row>"
      "<row r=\"8\"><c r=\"XFD8\"><v>5</v></c></row>");
  ASSERT_EQ(sheet.error, "");
  EXPECT_EQ(sheet.cell(0, 0).number, 0);
  EXPECT_EQ(sheet.cell(4, 2).number, 1);
  EXPECT_EQ(sheet.cell(4, 3).number, 2);  // after C5 comes D5
  EXPECT_EQ(sheet.cell(5, 0).number, 3);  // a row without r follows row 5
  EXPECT_FALSE(sheet.cell(5, 3).exists());  // an empty c stores nothing...
  EXPECT_EQ(sheet.cell(5, 4).number, 4);  // ...but takes its column
  EXPECT_EQ(sheet.cell(7, 16383).number, 5);
}

TEST(ReadSheet, RefusesBadCellsWithTheirTexts) {
  const struct {
    const char* rows;
    const char* expected;
  } cases[] = {
      {"<row r=\"2\"><c r=\"B3\"><v>1</v></c></row>", "parse: cell in wrong row: B3"},
      {"<c r=\"B2\"><v>1</v></c>", "parse: cell in wrong row: B2"},
      {"<row><c r=\"a1\"><v>1</v></c></row>", "parse: bad cell reference"},
      {"<row><c r=\"$A$1\"><v>1</v></c></row>", "parse: bad cell reference"},
      {"<row><c r=\"AAAA1\"><v>1</v></c></row>", "parse: bad cell reference"},
      {"<row><c r=\"A0\"><v>1</v></c></row>", "parse: bad cell reference"},
      {"<row><c r=\"A1B\"><v>1</v></c></row>", "parse: bad number"},
      {"<row><c s=\"70000\"><v>1</v></c></row>", "parse: style index too large"},
      {"<row><c s=\"\"><v>1</v></c></row>", "parse: empty number"},
      {"<row><c t=\"s\"><v>-1</v></c></row>", "parse: bad string cell: -1"},
      {"<row><c t=\"s\"><v>4294967296</v></c></row>", "parse: bad string cell: 4294967296"},
      {"<row><c><v> 1</v></c></row>", "parse: bad number cell:  1"},
      {"<row><c><v>1,5</v></c></row>", "parse: bad number cell: 1,5"},
      {"<row r=\"0\"/>", "parse: row 0"},
      // References reach column ZZZ, but nothing beyond the largest sheet the
      // spreadsheet application makes is stored: a few bytes of a damaged file
      // must not claim gigabytes of empty columns.
      {"<row><c r=\"ZZZ1\"><v>1</v></c></row>", "parse: cell out of range"},
      {"<row r=\"1048577\"><c><v>1</v></c></row>", "parse: cell out of range"},
      {"<row r=\"x\"/>", "parse: bad number"},
      {"<row><c t=\"str\"><v>&nbsp;</v></c></row>", "xml: bad entity: nbsp"},
      {"<row r=\"20001\"><c><v>1</v></c></row><row r=\"3\"><c><v>1</v></c></row>",
       "parse: rows out of order"},
      {"<row><c r=\"A1\"><v>1</v></c><c r=\"A1\"><v>2</v></c></row>", "parse: cells out of order"},
  };
  for (const auto& c : cases) EXPECT_EQ(load_error(c.rows), c.expected) << c.rows;
}

TEST(ReadSheet, ParsesNumbersExactly) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"0.1", 0.1},      {"-2.5E-3", -2.5e-3},  {"+7", 7},
      {"1e-400", 0.0},   {"-1e400", -INFINITY}, {"INF", INFINITY},
      {"-Infinity", -INFINITY}, {"123456789012345678", 123456789012345678.0},
  };
  std::string rows = "<row>";
  for (const auto& c : cases) rows += std::string("<c><v>") + c.text + "</v></c>";
  const Loaded sheet = load_rows(rows + "<c><v>nan</v></c></row>");
  ASSERT_EQ(sheet.error, "");
  for (uint32_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(sheet.cell(0, i).number, cases[i].value) << cases[i].text;
  }
  EXPECT_TRUE(std::isnan(sheet.cell(0, std::size(cases)).number));
}

TEST(ReadSheet, ReportsHiddenRowsColumnsAndWidths) {
  const std::string worksheet =
      "<worksheet><cols>"
      "<col min=\"1\" max=\"3\" hidden=\"1\"/>"
      "<col min=\"5\" max=\"5\" width=\"12.5\"/>"
      "<col min=\"6\" max=\"6\" width=\"abc\" hidden=\"true\"/>"
      "<col min=\"0\" max=\"2\" width=\"9\"/>"
      "<col min=\"3\" max=\"16385\" width=\"9\"/>"
      "<col min=\"4\" max=\"2\" width=\"9\"/>"
      "</cols><sheetData>"
      "<row r=\"2\" hidden=\"true\"/>"
      "<row r=\"3\" hidden=\"1\"><c><v>1</v></c></row>"
      "<row r=\"4\" hidden=\"TRUE\"><c><v>1</v></c></row>"
      "</sheetData><mergeCells><mergeCell ref=\"A1:B2\"/><bogus></mergeCells></worksheet>";
  const Loaded sheet = load_package(WorkbookBuilder().sheet_part("S", worksheet).build());
  ASSERT_EQ(sheet.error, "");  // a fault after the cells costs the sheet nothing
  EXPECT_EQ(sheet.state->merges(), (std::vector<MergeRange>{{0, 0, 1, 1}}));
  const auto access = sheet.state->read_store();
  const SheetStore& store = *access;
  EXPECT_EQ(store.hidden_rows(), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(store.hidden_cols(), (std::vector<uint32_t>{0, 1, 2, 5}));
  ASSERT_EQ(store.col_widths().size(), 1u);
  EXPECT_EQ(store.col_widths()[0].first, 4u);
  EXPECT_EQ(store.col_widths()[0].last, 4u);
  EXPECT_EQ(store.col_widths()[0].width, 12.5f);
}

TEST(ReadSheet, TheFirstSheetViewSaysWhetherGridlinesShow) {
  const struct {
    const char* views;
    bool hidden;
  } cases[] = {
      {"", false},
      {"<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>", false},
      {"<sheetViews><sheetView showGridLines=\"0\" workbookViewId=\"0\"/></sheetViews>", true},
      {"<sheetViews><sheetView showGridLines=\"false\" tabSelected=\"1\">"
       "<selection activeCell=\"B2\"/></sheetView></sheetViews>",
       true},
      {"<sheetViews><sheetView showGridLines=\"1\"/><sheetView showGridLines=\"0\"/></sheetViews>",
       false},
  };
  for (const auto& c : cases) {
    const std::string worksheet = std::string("<worksheet>") + c.views +
                                  "<sheetData><row r=\"1\"><c><v>1</v></c></row></sheetData></worksheet>";
    const Loaded sheet = load_package(WorkbookBuilder().sheet_part("S", worksheet).build());
    ASSERT_EQ(sheet.error, "") << c.views;
    EXPECT_EQ(sheet.state->gridlines_hidden.load(), c.hidden) << c.views;
    EXPECT_EQ(sheet.cell(0, 0).number, 1.0) << c.views;
  }
}

TEST(ReadSheet, RowHeightsBesideTheSheetDefault) {
  const std::string worksheet =
      "<worksheet><sheetFormatPr baseColWidth=\"10\" defaultRowHeight=\"15\"/><sheetData>"
      "<row r=\"1\" ht=\"30\" customHeight=\"1\"><c><v>1</v></c></row>"
      "<row r=\"2\" ht=\"15\" customHeight=\"1\"/>"   // the default: not kept
      "<row r=\"3\" ht=\"abc\"/>"                     // no height
      "<row r=\"4\" ht=\"0\" hidden=\"1\"/>"          // no height, still hidden
      "<row r=\"5\" ht=\"1000\"/>"                    // held to the largest height
      "<row r=\"6\" ht=\"12.75\" customHeight=\"0\"/>" // fitted to its text
      "<row r=\"7\" spans=\"1:2\"/>"
      "</sheetData></worksheet>";
  const Loaded sheet = load_package(WorkbookBuilder().sheet_part("S", worksheet).build());
  ASSERT_EQ(sheet.error, "");
  EXPECT_EQ(sheet.state->default_row_twips.load(), 300u);
  EXPECT_EQ(sheet.state->row_heights(0),
            (std::vector<RowHeight>{{0, 600}, {4, MAX_ROW_TWIPS}, {5, 255}}));
  EXPECT_EQ(sheet.state->row_heights(2), (std::vector<RowHeight>{{5, 255}}));
  EXPECT_EQ(sheet.state->row_heights_total(), 3u);
  EXPECT_EQ(sheet.state->read_store()->hidden_rows(), (std::vector<uint32_t>{3}));

  // Without a default every stated height is kept; a bad default is no default.
  const Loaded silent = load_package(
      WorkbookBuilder()
          .sheet_part("S", "<worksheet><sheetFormatPr defaultRowHeight=\"x\"/><sheetData>"
                           "<row r=\"2\" ht=\"15\"/></sheetData></worksheet>")
          .build());
  ASSERT_EQ(silent.error, "");
  EXPECT_EQ(silent.state->default_row_twips.load(), 0u);
  EXPECT_EQ(silent.state->row_heights(0), (std::vector<RowHeight>{{1, 300}}));
}

TEST(ReadSheet, MergedRangesAfterTheCells) {
  const std::string worksheet =
      "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"
      "<mergeCells count=\"6\">"
      "<mergeCell ref=\"A1:C1\"/>"
      "<x:mergeCell xmlns:x=\"urn:x\" ref=\"B3:C5\"></x:mergeCell>"
      "<mergeCell ref=\"D4\"/>"          // no range
      "<mergeCell ref=\"E5:E5\"/>"       // one cell
      "<mergeCell ref=\"C3:A1\"/>"       // backwards
      "<mergeCell ref=\"A1:ZZZZ9\"/>"    // not a reference
      "<mergeCell ref=\"AA10:AB1000\"/>"
      "</mergeCells><conditionalFormatting sqref=\"A1\"/></worksheet>";
  const Loaded sheet = load_package(WorkbookBuilder().sheet_part("S", worksheet).build());
  ASSERT_EQ(sheet.error, "");
  EXPECT_EQ(sheet.state->merges(),
            (std::vector<MergeRange>{{0, 0, 0, 2}, {2, 1, 4, 2}, {9, 26, 999, 27}}));
  EXPECT_EQ(sheet.cell(0, 0).number, 1.0);
}

TEST(ReadSheet, PartWithoutSheetDataReadsToItsEnd) {
  const Loaded sheet =
      load_package(WorkbookBuilder().sheet_part("S", "<worksheet><dimension ref=\"A1\"/></worksheet>").build());
  EXPECT_EQ(sheet.error, "");
  EXPECT_EQ(sheet.state->bytes_done.load(),
            std::string("<worksheet><dimension ref=\"A1\"/></worksheet>").size());
}

TEST(ReadSheet, MissingPartFailsWithAZipError) {
  const Loaded sheet =
      load_package(WorkbookBuilder().sheet("S", "").remove("xl/worksheets/sheet1.xml").build());
  EXPECT_EQ(sheet.error.rfind("zip: ", 0), 0u) << sheet.error;
}

TEST(ReadSheet, StopsAtTheEndOfARowWhenCancelled) {
  std::string rows;
  for (int r = 1; r <= 100; ++r) rows += "<row><c><v>" + std::to_string(r) + "</v></c></row>";
  const std::atomic<bool> cancel{true};
  const Loaded sheet = load_package(WorkbookBuilder().sheet("S", rows).build(), &cancel);
  EXPECT_TRUE(sheet.cancelled);
  EXPECT_EQ(sheet.error, "");  // a cancel is not a failure
  EXPECT_TRUE(sheet.state->done.load());
  EXPECT_EQ(sheet.state->rows_seen.load(), 0u);
  EXPECT_EQ(sheet.state->read_store()->cells(), 0u);
}

TEST(ReadSheet, CountsEveryByteOfThePart) {
  std::string rows;
  for (int r = 1; r <= 3000; ++r) {
    rows += "<row r=\"" + std::to_string(r) + "\"><c><v>" + std::to_string(r) + "</v></c></row>";
  }
  const std::string bytes = WorkbookBuilder().sheet("S", rows).build();
  const TempFile file(bytes);
  auto package = open_package(file.path());
  ASSERT_TRUE(package);
  const Loaded sheet = load_package(bytes);
  ASSERT_EQ(sheet.error, "");
  EXPECT_EQ(sheet.state->bytes_done.load(), package->sheets[0].part_size);
  EXPECT_EQ(sheet.state->rows_seen.load(), 3000u);
  EXPECT_EQ(sheet.cell(2999, 0).number, 3000);
}

}  // namespace
}  // namespace lumacel

namespace lumacel {
namespace {

TEST(CellReference, ReadsColumnsAndRows) {
  const struct {
    const char* text;
    uint32_t row, col;
  } good[] = {{"A1", 0, 0}, {"Z9", 8, 25}, {"AA10", 9, 26}, {"ZZZ1", 0, 18277},
              {"XFD1048576", 1048575, 16383}, {"B4294967295", 4294967294u, 1}};
  for (const auto& c : good) {
    auto ref = parse_cell_ref(c.text);
    ASSERT_TRUE(ref) << c.text;
    EXPECT_EQ(ref->row, c.row) << c.text;
    EXPECT_EQ(ref->col, c.col) << c.text;
  }
  const struct {
    const char* text;
    const char* error;
  } bad[] = {{"a1", "parse: bad cell reference"}, {"$A$1", "parse: bad cell reference"},
             {"1", "parse: bad cell reference"},  {"ABCD1", "parse: bad cell reference"},
             {"A0", "parse: bad cell reference"}, {"A1B", "parse: bad number"},
             {"A", "parse: empty number"},        {"A4294967296", "parse: number too large"}};
  for (const auto& c : bad) EXPECT_EQ(parse_cell_ref(c.text).error().text(), c.error) << c.text;
}

}  // namespace
}  // namespace lumacel

namespace lumacel {
namespace {

// Text longer than the read buffer reaches the reader in pieces; a character
// cut in two between pieces must still arrive whole. Three cells shifted by
// one byte each make sure some piece boundary falls inside a character.
TEST(ReadSheet, KeepsCharactersSplitBetweenBufferRefills) {
  std::string euros;
  for (int i = 0; i < 120000; ++i) euros += "\xE2\x82\xAC";  // 360 KB of U+20AC
  std::string rows = "<row>";
  for (const char* pad : {"", "a", "ab"}) {
    rows += std::string("<c t=\"inlineStr\"><is><t>") + pad + euros + "</t></is></c>";
  }
  const Loaded sheet = load_rows(rows + "</row>");
  ASSERT_EQ(sheet.error, "");
  EXPECT_EQ(sheet.pooled(0, 0), euros);
  EXPECT_EQ(sheet.pooled(0, 1), "a" + euros);
  EXPECT_EQ(sheet.pooled(0, 2), "ab" + euros);
}

}  // namespace
}  // namespace lumacel

namespace lumacel {
namespace {

// "d" cells hold ISO 8601 texts; they are stored as serial numbers in the
// workbook's date system, keeping their style, and a text that is no date
// stays text.
TEST(ReadSheet, IsoDateCellsBecomeSerialNumbers) {
  const std::string row =
      "<row r=\"1\"><c r=\"A1\" s=\"1\" t=\"d\"><v>2023-03-15T12:00:00</v></c>"
      "<c r=\"B1\" t=\"d\"><v>someday</v></c><!----><c r=\"C1\" t=\"d\"><v>2023-03-15</v></c></row>";
  for (const bool date1904 : {false, true}) {
    const Loaded sheet =
        load_package(WorkbookBuilder().date1904(date1904).sheet("S", row).build());
    ASSERT_EQ(sheet.error, "");
    const double offset = date1904 ? 1462 : 0;
    EXPECT_EQ(sheet.cell(0, 0).cell_tag(), CellTag::Number);
    EXPECT_DOUBLE_EQ(sheet.cell(0, 0).number, 45000.5 - offset);
    EXPECT_EQ(sheet.cell(0, 0).style, 1);
    EXPECT_EQ(sheet.cell(0, 1).cell_tag(), CellTag::PooledString);
    EXPECT_EQ(sheet.pooled(0, 1), "someday");
    // After a comment the cell is read through the events: the same answer.
    EXPECT_DOUBLE_EQ(sheet.cell(0, 2).number, 45000 - offset);
  }
}

// Plain cells are read straight from the buffer, the rest through events. A
// comment before each cell sends every cell through the events, so the two
// readings of the same cells can be compared, errors included.
TEST(ReadSheet, PlainCellsReadTheSameAsThroughEvents) {
  // Each row, and whether the plain path takes its first cell: rows it
  // declines (a fault, an unusual reference or a repeated attribute) go to
  // the events by design.
  const struct {
    const char* row;
    bool plain;
  } cells[] = {
      {"<c r=\"A1\"><v>1</v></c><c><v>2.5</v></c><c r=\"D1\" s=\"3\" t=\"s\"><v>7</v></c>", true},
      {"<c r=\"A1\" t=\"b\"><v>1</v></c><c t=\"e\"><v>#REF!</v></c><c t=\"str\"><v>x_x0041_</v></c>",
       true},
      {"<c r=\"A1\"><f>SUM(B1:B9)</f><v>45</v></c><c><f t=\"shared\" si=\"0\"/></c>", true},
      {"<c r=\"A1\" t=\"str\"><f>\"\"</f></c><c r=\"C1\" s=\"\"><v>1</v></c>", true},
      {"<c r=\"A2\"><v>1</v></c>", false},
      {"<c r=\"A1\" s=\"70000\"><v>1</v></c>", false},
      {"<c r=\"A01\"><v>1</v></c>", false},
      {"<c r=\"A1\" r=\"B1\"><v>1</v></c>", false},
      {"<c r=\"A1\"><v>1e5</v></c><c><v>-0</v></c><c><v>0.1000000000000000055511</v></c>", true},
      {"<c r=\"A1\" t=\"s\"><v>-1</v></c>", false},
      {"<c r=\"A1\" s='2' t='n'><v>3</v></c>", true},
      // Inline strings: one run, kept spaces, escapes, bytes that are not
      // UTF-8, the empty run, and the forms only the events read.
      {"<c r=\"A1\" t=\"inlineStr\"><is><t>Region 7</t></is></c>"
       "<c t=\"inlineStr\" s=\"2\"><is><t xml:space=\"preserve\"> a b </t></is></c>"
       "<c t=\"inlineStr\"><is><t>x_x0041__x00</t></is></c><c t=\"inlineStr\"><is><t>\xC3(\xFF</t></is></c>",
       true},
      {"<c r=\"A1\" t=\"inlineStr\"><is><t></t></is></c><c t=\"inlineStr\"><is><t/></is></c>"
       "<c t=\"inlineStr\"><is><t>a</t><rPh><t>b</t></rPh></is></c>"
       "<c t=\"inlineStr\"><is><r><t>c</t></r><r><t>d</t></r></is></c>",
       true},
      {"<c r=\"A1\" t=\"inlineStr\"><is><t>a&amp;b</t></is></c>"
       "<c t=\"inlineStr\"><is><t xml:space='preserve'>q</t></is></c>"
       "<c t=\"str\"><f>A1</f><is><t>r</t></is></c>",
       true},
      {"<c r=\"A1\"><is><t>12</t></is></c><c t=\"b\"><is><t>1</t></is></c>"
       "<c t=\"e\"><is><t>#N/A</t></is></c><c t=\"e\"><is><t>#BAD</t></is></c>",
       true},
      {"<c r=\"A1\"><is><t>twelve</t></is></c>", false},
  };

  const auto describe = [](const Loaded& sheet) {
    std::string out = sheet.error + "|";
    for (uint32_t col = 0; col < 5; ++col) {
      const StoredCell c = sheet.cell(0, col);
      out += std::to_string(c.tag) + ":" + std::to_string(c.style) + ":" +
             std::to_string(c.number) + ":" + std::to_string(c.index) + ";";
      if (c.cell_tag() == CellTag::PooledString) out += "'" + sheet.pooled(0, col) + "';";
    }
    return out;
  };
  for (const auto& [row, takes_plain] : cells) {
    std::string through_events = row;
    for (size_t at = through_events.find("<c"); at != std::string::npos;
         at = through_events.find("<c", at + 8)) {
      through_events.insert(at, "<!---->");
    }
    const auto [plain, events, plain_counts, event_counts] = read_both_ways(
        std::string("<row r=\"1\">") + row + "</row>", "<row r=\"1\">" + through_events + "</row>");
    EXPECT_EQ(describe(plain), describe(events)) << row;
    // The comparison means something only when the two readings took
    // different paths: the events one read no cell straight from the
    // buffer, the plain one did wherever it should.
    EXPECT_EQ(event_counts.plain_cells, 0u) << row;
    EXPECT_EQ(plain_counts.plain_cells > 0, takes_plain) << row;
  }
}

}  // namespace
}  // namespace lumacel

namespace lumacel {
namespace {

// Most rows follow the one before as </row><row r="N" ...> and are begun
// straight from the buffer; a comment between two rows sends the change
// through the events. Both readings of each sheet must agree on every cell,
// hidden row, row height, the rows seen and the error.
TEST(ReadSheet, PlainRowChangesReadTheSameAsThroughEvents) {
  // A sheet whose rows are out of order after row 50: the store refuses them
  // at the first flush, and the read stops there.
  std::string refused;
  for (int r : {1, 2, 3}) {
    refused += "<row r=\"" + std::to_string(r) + "\"><c><v>" + std::to_string(r) + "</v></c></row>";
  }
  for (int r = 60; r <= 120; ++r) {
    refused += "<row r=\"" + std::to_string(r == 70 ? 10 : r) + "\"><c><v>1</v></c></row>";
  }
  const struct {
    std::string rows;
    bool plain;  // the plain path takes at least one row change
  } sheets[] = {
      {"<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\" spans=\"1:2\" x14ac:dyDescent=\"0.25\">"
       "<c r=\"B2\"><v>2</v></c></row>",
       true},
      {"<row><c><v>1</v></c></row><row><c t=\"s\"><v>0</v></c><c><v>3</v></c></row><row></row>", true},
      {"<row r=\"1\"><c><v>1</v></c></row>\n  <row r='5' ><c r=\"C5\"><v>5</v></c></row>"
       "<row\tspans=\"1:1\"><c><v>6</v></c></row>",
       true},
      {"<row r=\"1\"><c><v>1</v></c></row><row r=\"2\" hidden=\"1\"><c><v>2</v></c></row>", false},
      {"<row r=\"1\"><c><v>1</v></c></row><row r=\"2\" ht=\"30\" customHeight=\"1\"><c><v>2</v></c>"
       "</row>",
       false},
      {"<row r=\"1\"><c><v>1</v></c></row><row r=\"0\"><c><v>2</v></c></row>", false},
      {"<row r=\"1\"><c><v>1</v></c></row><row r=\"2\" r=\"3\"><c><v>2</v></c></row>", false},
      {"<row r=\"1\"><c><v>1</v></c></row><row r=\"4294967296\"><c><v>2</v></c></row>", false},
      {"<row r=\"1\"><c><v>1</v></c></row><row r=\"0004\"><c r=\"A4\"><v>2</v></c></row>", true},
      {"<row r=\"1\"><c><v>1</v></c></row><row r=\"2\"/><row r=\"3\"><c><v>3</v></c></row>", false},
      {"<row r=\"1\"><c><v>1</v></c></row><row r=\"3\"><c r=\"A2\"><v>2</v></c></row>", true},
      {"<row r=\"3\"><c><v>1</v></c></row><row r=\"2\"><c><v>2</v></c></row>", true},
      {"<row r=\"1\"><c><v>1</v></c></row><row r=\"2\" spans=\"1<2\"><c><v>2</v></c></row>", false},
      {refused, true},
  };

  const auto describe = [](const Loaded& sheet) {
    std::string out = sheet.error + "|" + std::to_string(sheet.state->rows_seen.load()) + "|";
    const auto store = sheet.state->read_store();
    for (uint32_t row = 0; row < 130; ++row) {
      for (uint32_t col = 0; col < 3; ++col) {
        const StoredCell c = store->get_cell(row, col);
        if (c.cell_tag() == CellTag::Empty) continue;
        out += std::to_string(row) + "," + std::to_string(col) + "=" + std::to_string(c.tag) + ":" +
               std::to_string(c.number) + ":" + std::to_string(c.index) + ";";
      }
    }
    for (const uint32_t row : store->hidden_rows()) out += "h" + std::to_string(row) + ";";
    for (const RowHeight& height : sheet.state->row_heights(0)) {
      out += "ht" + std::to_string(height.row) + "=" + std::to_string(height.twips) + ";";
    }
    return out;
  };
  for (const auto& [rows, takes_plain] : sheets) {
    std::string through_events = rows;
    for (size_t at = through_events.find("<row", 1); at != std::string::npos;
         at = through_events.find("<row", at + 12)) {
      through_events.insert(at, "<!---->");
    }
    const auto [plain, events, plain_counts, event_counts] = read_both_ways(rows, through_events);
    EXPECT_EQ(describe(plain), describe(events)) << rows;
    EXPECT_EQ(event_counts.plain_rows, 0u) << rows;
    EXPECT_EQ(plain_counts.plain_rows > 0, takes_plain) << rows;
  }
  // The refused sheet stops at the flush after row 50 rather than reading on.
  const Loaded stopped = load_rows(refused);
  EXPECT_NE(stopped.error, "");
  EXPECT_LT(stopped.state->rows_seen.load(), 120u);
}

}  // namespace
}  // namespace lumacel

namespace lumacel {
namespace {

// Text cells keep their bytes when they are plain ASCII, decode their
// _xHHHH_ escapes and replace bytes that are not UTF-8 wherever in the text
// (before, inside or after a run of eight bytes) they stand.
TEST(ReadSheet, TextCellsAreValidUtf8WithEscapesDecoded) {
  const struct {
    const char* raw;
    const char* stored;
  } texts[] = {
      {"Region 908", "Region 908"},
      {"Item 2 of the catalogue", "Item 2 of the catalogue"},
      {"1234567_x0041_", "1234567A"},
      {"_x0041_", "A"},
      {"abcdefgh_x0041_", "abcdefghA"},
      {"a_b_c_d_e_f", "a_b_c_d_e_f"},
      {"abcdefg\xFF", "abcdefg\xEF\xBF\xBD"},
      {"abcdefgh\xC3", "abcdefgh\xEF\xBF\xBD"},
      {"caf\xC3\xA9 au lait", "caf\xC3\xA9 au lait"},
      {"\x7F~ok", "\x7F~ok"},
  };
  for (const auto& [raw, stored] : texts) {
    for (const char* type : {"inlineStr", "str"}) {
      const std::string cell = std::string(type) == "str"
                                   ? std::string("<v>") + raw + "</v>"
                                   : std::string("<is><t>") + raw + "</t></is>";
      const Loaded sheet =
          load_rows(std::string("<row r=\"1\"><c r=\"A1\" t=\"") + type + "\">" + cell + "</c></row>");
      ASSERT_EQ(sheet.error, "") << raw;
      EXPECT_EQ(sheet.pooled(0, 0), stored) << raw << " " << type;
    }
  }
}

}  // namespace
}  // namespace lumacel

namespace lumacel {
namespace {

// Sheets made at random from the forms cells and rows take (plain, unusual
// and faulty ones mixed), each read as it stands and again with a comment
// before every cell and row, which sends everything through the events: the
// two readings must agree on every cell, hidden row, row height, the rows
// seen and the error.
TEST(ReadSheet, RandomSheetsReadTheSameOnBothPaths) {
  const std::vector<std::string> cells = {
      "<c r=\"A#\"><v>1</v></c>", "<c><v>2.5</v></c>", "<c t=\"s\"><v>3</v></c>",
      "<c s=\"1\" t=\"inlineStr\"><is><t>x y</t></is></c>", "<c r=\"D#\" t=\"b\"><v>1</v></c>",
      "<c t=\"str\"><f>A1</f><v>t_x0041_</v></c>", "<c r=\"F#\" s=\"2\"/>", "<c><v>1e5</v></c>",
      "<c r=\"C+\"><v>9</v></c>", "<c t=\"s\"><v>-1</v></c>", "<c s='3'><v>-0.25</v></c>",
      "\n  <c r=\"K#\"><f>B1</f></c>", "<c t=\"e\"><v>#N/A</v></c>", "<c><v>12345678901234567</v></c>",
      "<c r=\"AB#\" s=\"70000\"><v>1</v></c>", "<c t=\"d\"><v>2023-01-02</v></c>"};
  const std::vector<std::string> row_starts = {
      "<row r=\"#\">", "<row>", "<row r=\"#\" spans=\"1:3\" x14ac:dyDescent=\"0.25\">",
      "<row r=\"#\" hidden=\"1\">", "<row r=\"#\" ht=\"20\" customHeight=\"1\">", "\n <row r='#' >",
      "<row\tr=\"#\">", "<row r=\"0#\">"};
  const auto place = [](std::string text, uint32_t number, uint32_t next) {
    for (size_t at; (at = text.find('#')) != std::string::npos;) text.replace(at, 1, std::to_string(number));
    for (size_t at; (at = text.find('+')) != std::string::npos;) text.replace(at, 1, std::to_string(next));
    return text;
  };
  const auto describe = [](const Loaded& sheet) {
    std::string out = sheet.error + "|" + std::to_string(sheet.state->rows_seen.load()) + "|";
    const auto store = sheet.state->read_store();
    for (uint32_t row = 0; row < store->rows(); ++row) {
      for (uint32_t col = 0; col < 30; ++col) {
        const StoredCell c = store->get_cell(row, col);
        if (c.cell_tag() == CellTag::Empty) continue;
        out += std::to_string(row) + "," + std::to_string(col) + "=" + std::to_string(c.tag) + ":" +
               std::to_string(c.style) + ":" + std::to_string(c.number) + ":" +
               std::to_string(c.index) + ";";
        if (c.cell_tag() == CellTag::PooledString) {
          out += "'" + std::string(store->strings().text(c.index)) + "';";
        }
      }
    }
    for (const uint32_t row : store->hidden_rows()) out += "h" + std::to_string(row) + ";";
    for (const RowHeight& height : sheet.state->row_heights(0)) {
      out += "ht" + std::to_string(height.row) + "=" + std::to_string(height.twips) + ";";
    }
    return out;
  };
  uint64_t state = 42;
  const auto pick = [&state](size_t n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<size_t>((state >> 33) % n);
  };
  uint64_t plain_rows = 0, plain_cells = 0;
  for (int sheet = 0; sheet < 300; ++sheet) {
    std::string rows;
    uint32_t number = 1;
    const size_t row_count = 1 + pick(6);
    for (size_t r = 0; r < row_count; ++r) {
      // Mostly plain starts and cells; the rest now and then.
      const size_t start = pick(4) == 0 ? pick(row_starts.size()) : 0;
      rows += place(row_starts[start], number, number + 1);
      const size_t cell_count = pick(5);
      for (size_t c = 0; c < cell_count; ++c) {
        const size_t form = pick(3) == 0 ? pick(cells.size()) : pick(3);
        rows += place(cells[form], number, number + 1);
      }
      rows += "</row>";
      number += pick(8) == 0 ? 3 : 1;
      if (pick(30) == 0 && number > 2) number -= 2;  // out of order now and then
    }
    std::string through_events;
    for (size_t at = 0; at < rows.size(); ++at) {
      if (rows[at] == '<' && at + 1 < rows.size() && (rows[at + 1] == 'c' || rows[at + 1] == 'r')) {
        through_events += "<!---->";
      }
      through_events += rows[at];
    }
    const auto [plain, events, plain_counts, event_counts] = read_both_ways(rows, through_events);
    ASSERT_EQ(describe(plain), describe(events)) << rows;
    ASSERT_EQ(event_counts.plain_cells + event_counts.plain_rows, 0u) << rows;
    plain_rows += plain_counts.plain_rows;
    plain_cells += plain_counts.plain_cells;
  }
  // The comparison covered both fast paths many times.
  EXPECT_GT(plain_rows, 100u);
  EXPECT_GT(plain_cells, 500u);
}

}  // namespace
}  // namespace lumacel
