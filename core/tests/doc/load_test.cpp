#include <gtest/gtest.h>

#include <filesystem>

#include "doc/document.h"
#include "doc_fixture.h"
#include "support/temp_file.h"
#include "support/workbook_builder.h"

namespace lumacel {
namespace {

using testing::decode_window;
using testing::many_rows;
using testing::open_ok;
using testing::read_settled;
using testing::TempFile;
using testing::wait_done;
using testing::WindowCell;
using testing::WorkbookBuilder;

// Style 0 General, style 1 a fraction (not supported), style 2 "0.00".
WorkbookBuilder styled_book(const std::string& rows) {
  WorkbookBuilder builder;
  builder.sheet("S", rows).styles({0, 164, 2}, {{164, "[DBNum1]0"}}).shared_strings({"alpha", "beta"});
  return builder;
}

TEST(LoadSheet, RendersEveryKindOfCell) {
  const TempFile file(styled_book(
                          "<row r=\"1\">"
                          "<c r=\"A1\" s=\"2\"><v>1.5</v></c>"
                          "<c r=\"B1\" s=\"1\"><v>0.25</v></c>"
                          "<c r=\"C1\" s=\"9\"><v>0.125</v></c>"
                          "<c r=\"D1\" t=\"s\"><v>1</v></c>"
                          "<c r=\"E1\" t=\"inlineStr\"><is><t>inline</t></is></c>"
                          "<c r=\"F1\" t=\"b\"><v>1</v></c>"
                          "<c r=\"G1\" t=\"e\"><v>#N/A</v></c>"
                          "<c r=\"H1\"><f>1+1</f></c>"
                          "<c r=\"J1\" t=\"s\"><v>7</v></c>"
                          "</row>")
                          .build());
  auto document = open_ok(file.path());
  ASSERT_TRUE(document);
  ASSERT_TRUE(document->load_sheet(0));
  const SheetStatus status = wait_done(*document, 0);
  EXPECT_EQ(status.error, std::nullopt);
  EXPECT_EQ(status.rows, 1u);
  EXPECT_EQ(status.cols, 10u);
  EXPECT_EQ(status.cells, 9u);
  EXPECT_EQ(status.not_cached, 1u);

  const std::vector<WindowCell> expected = {
      {CellKind::NUMBER, "1.50"},     {CellKind::RAW_NUMBER, "0.25"},
      {CellKind::NUMBER, "0.125"},    {CellKind::TEXT, "beta"},
      {CellKind::TEXT, "inline"},     {CellKind::BOOL, "TRUE"},
      {CellKind::ERROR, "#N/A"},      {CellKind::NOT_CACHED, ""},
      {CellKind::BLANK, ""},          {CellKind::ERROR, "#STRING?"},
      {CellKind::BLANK, ""},
  };
  EXPECT_EQ(read_settled(*document, 0, 0, 1, 0, 11), expected);
}

TEST(LoadSheet, SharedStringsArePendingOrTextNeverMissing) {
  std::vector<std::string> strings;
  std::string rows;
  for (uint32_t r = 0; r < 3000; ++r) {
    strings.push_back("s" + std::to_string(r));
    rows += "<row r=\"" + std::to_string(r + 1) + "\"><c r=\"A" + std::to_string(r + 1) +
            "\" t=\"s\"><v>" + std::to_string(r) + "</v></c></row>";
  }
  const TempFile file(WorkbookBuilder().sheet("S", rows).shared_strings(strings).build());
  auto document = open_ok(file.path());
  ASSERT_TRUE(document);
  ASSERT_TRUE(document->load_sheet(0));
  wait_done(*document, 0);
  for (const WindowCell& cell : decode_window(document->read_window(0, 0, 3000, 0, 1))) {
    EXPECT_TRUE(cell.kind == CellKind::TEXT || cell.kind == CellKind::PENDING);
  }
  const auto settled = read_settled(*document, 0, 2998, 3000, 0, 1);
  EXPECT_EQ(settled,
            (std::vector<WindowCell>{{CellKind::TEXT, "s2998"}, {CellKind::TEXT, "s2999"}}));
}

TEST(LoadSheet, WindowBufferLayout) {
  const TempFile file(
      WorkbookBuilder().sheet("S", "<row r=\"1\"><c r=\"A1\" t=\"b\"><v>1</v></c></row>").build());
  auto document = open_ok(file.path());
  ASSERT_TRUE(document);
  ASSERT_TRUE(document->load_sheet(0));
  wait_done(*document, 0);
  // A1 TRUE, then B1 and A2, B2 blank: row by row.
  const std::vector<uint8_t> expected = {3, 4, 0, 0, 0, 'T', 'R', 'U', 'E', 0, 0, 0, 0, 0,
                                         0, 0, 0, 0, 0, 0,   0,   0,   0,   0};
  EXPECT_EQ(document->read_window(0, 0, 2, 0, 2), expected);
}

TEST(LoadSheet, EmptyAndUnloadedWindows) {
  const TempFile file(WorkbookBuilder().sheet("S", "").sheet("T", "").build());
  auto document = open_ok(file.path());
  ASSERT_TRUE(document);
  EXPECT_TRUE(document->read_window(0, 5, 5, 0, 3).empty());
  EXPECT_TRUE(document->read_window(0, 5, 4, 0, 3).empty());
  EXPECT_TRUE(document->read_window(0, 0, 3, 2, 2).empty());
  EXPECT_TRUE(document->read_window(0, 0, 3, 3, 1).empty());
  // Never loaded: blank entries with empty texts.
  EXPECT_EQ(document->read_window(1, 0, 2, 0, 3), std::vector<uint8_t>(2 * 3 * 5, 0));
  // A window at the very end of the row range stops at r1.
  EXPECT_EQ(document->read_window(7, UINT32_MAX - 1, UINT32_MAX, 0, 1).size(), 5u);
}

TEST(LoadSheet, StatusOfASheetNeverLoaded) {
  const TempFile file(
      WorkbookBuilder().sheet("S", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>").build());
  auto document = open_ok(file.path());
  ASSERT_TRUE(document);
  document->cancel_load(0);  // changes nothing
  EXPECT_EQ(document->sheet_state(0), nullptr);
  const SheetStatus status = document->status(0, 0);
  EXPECT_EQ(status.rows, 0u);
  EXPECT_EQ(status.cols, 0u);
  EXPECT_EQ(status.estimated_rows, 0u);
  EXPECT_FALSE(status.done);
  EXPECT_FALSE(status.cancelled);
  EXPECT_FALSE(status.truncated);
  EXPECT_EQ(status.error, std::nullopt);
  EXPECT_EQ(status.cells, 0u);
  EXPECT_TRUE(status.hidden_rows.empty());
  EXPECT_EQ(status.hidden_rows_total, 0u);
  EXPECT_TRUE(status.columns->widths().empty());
  EXPECT_FALSE(status.from_cache);
}

TEST(LoadSheet, LoadsAtMostOncePerSheet) {
  const TempFile file(WorkbookBuilder().sheet("S", many_rows(20)).sheet("T", "").build());
  auto document = open_ok(file.path());
  ASSERT_TRUE(document);
  ASSERT_TRUE(document->load_sheet(0));
  const auto state = document->sheet_state(0);
  ASSERT_TRUE(state);
  ASSERT_TRUE(document->load_sheet(0));
  EXPECT_EQ(document->sheet_state(0), state);
  EXPECT_EQ(wait_done(*document, 0).rows, 20u);

  // After a cancelled load a second request still does nothing.
  document->cancel_load(1);
  ASSERT_TRUE(document->load_sheet(1));
  const auto cancelled = document->sheet_state(1);
  cancelled->cancelled = true;
  wait_done(*document, 1);
  ASSERT_TRUE(document->load_sheet(1));
  EXPECT_EQ(document->sheet_state(1), cancelled);
  EXPECT_TRUE(document->status(1, 0).cancelled);
}

TEST(LoadSheet, NoSuchSheet) {
  const TempFile file(WorkbookBuilder().sheet("A", "").sheet("B", "", "veryHidden").build());
  auto document = open_ok(file.path());
  ASSERT_TRUE(document);
  const auto refused = document->load_sheet(2);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "parse: no such sheet");
  EXPECT_EQ(document->sheet_state(2), nullptr);
  // A very hidden sheet is not listed but still has its index.
  EXPECT_TRUE(document->load_sheet(1));
  EXPECT_TRUE(wait_done(*document, 1).done);
}

TEST(LoadSheet, HiddenRowsColumnsAndWidths) {
  std::string rows;
  for (uint32_t r : {1u, 3u, 4u, 8u}) {
    rows += "<row r=\"" + std::to_string(r + 1) + "\" hidden=\"1\"><c r=\"A" +
            std::to_string(r + 1) + "\"><v>1</v></c></row>";
  }
  const std::string xml =
      "<?xml version=\"1.0\"?><worksheet "
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<cols><col min=\"2\" max=\"3\" width=\"20.5\" hidden=\"1\" customWidth=\"1\"/></cols>"
      "<sheetData>" + rows + "</sheetData></worksheet>";
  const TempFile file(WorkbookBuilder().sheet_part("S", xml).build());
  auto document = open_ok(file.path());
  ASSERT_TRUE(document);
  ASSERT_TRUE(document->load_sheet(0));
  const SheetStatus all = wait_done(*document, 0, 0);
  EXPECT_EQ(all.hidden_rows, (std::vector<uint32_t>{1, 3, 4, 8}));
  EXPECT_EQ(all.hidden_rows_total, 4u);
  EXPECT_EQ(all.columns->hidden(), (std::vector<uint32_t>{1, 2}));
  ASSERT_EQ(all.columns->widths().size(), 1u);
  EXPECT_EQ(all.columns->widths()[0].first, 1u);
  EXPECT_EQ(all.columns->widths()[0].last, 2u);
  EXPECT_FLOAT_EQ(all.columns->widths()[0].width, 20.5f);

  const SheetStatus rest = document->status(0, 3);
  EXPECT_EQ(rest.hidden_rows, (std::vector<uint32_t>{8}));
  const SheetStatus beyond = document->status(0, 10);
  EXPECT_TRUE(beyond.hidden_rows.empty());
  EXPECT_EQ(beyond.hidden_rows_total, 4u);
}

TEST(LoadSheet, EstimateIsTheRowCountOnceDone) {
  const std::string xml =
      "<?xml version=\"1.0\"?><worksheet "
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<dimension ref=\"A1:B1000\"/><sheetData>" + many_rows(30) + "</sheetData></worksheet>";
  const TempFile file(WorkbookBuilder().sheet_part("S", xml).build());
  auto document = open_ok(file.path());
  ASSERT_TRUE(document);
  ASSERT_TRUE(document->load_sheet(0));
  const SheetStatus status = wait_done(*document, 0);
  EXPECT_EQ(status.rows, 30u);
  EXPECT_EQ(status.estimated_rows, 30u);
}

TEST(LoadSheet, StoreRefusalEndsTheLoadKeepingEarlierRows) {
  // Row 20001 then row 3: the store refuses to go back a block.
  const TempFile file(WorkbookBuilder()
                          .sheet("S", "<row r=\"20001\"><c r=\"A20001\"><v>1</v></c></row>"
                                      "<row r=\"3\"><c r=\"A3\"><v>2</v></c></row>")
                          .build());
  auto document = open_ok(file.path());
  ASSERT_TRUE(document);
  ASSERT_TRUE(document->load_sheet(0));
  const SheetStatus status = wait_done(*document, 0);
  EXPECT_EQ(status.error, "parse: rows out of order");
  EXPECT_FALSE(status.cancelled);
  EXPECT_EQ(status.rows, 20001u);
  EXPECT_EQ(decode_window(document->read_window(0, 20000, 20001, 0, 1)),
            (std::vector<WindowCell>{{CellKind::NUMBER, "1"}}));
}

TEST(LoadSheet, SheetsLoadSideBySideWithOneFormatTable) {
  const std::string rows = "<row r=\"1\"><c r=\"A1\" s=\"2\"><v>3</v></c></row>";
  const TempFile file(styled_book(rows).sheet("T", rows).sheet("U", rows).build());
  auto document = open_ok(file.path());
  ASSERT_TRUE(document);
  for (uint64_t sheet : {0u, 1u, 2u}) ASSERT_TRUE(document->load_sheet(sheet));
  const auto table = [&] {
    for (uint64_t sheet : {0u, 1u, 2u}) wait_done(*document, sheet);
    return document->formats();
  }();
  ASSERT_TRUE(table);
  EXPECT_EQ(table->size(), 3u);
  for (uint64_t sheet : {0u, 1u, 2u}) {
    EXPECT_EQ(decode_window(document->read_window(sheet, 0, 1, 0, 1)),
              (std::vector<WindowCell>{{CellKind::NUMBER, "3.00"}}));
  }
}

TEST(LoadSheet, FileRewrittenAfterOpen) {
  const TempFile file(WorkbookBuilder().sheet("S", many_rows(3)).build());
  auto document = open_ok(file.path());
  ASSERT_TRUE(document);
  EXPECT_EQ(document->file_state().state, FileStateKind::Same);
  file.rewrite(WorkbookBuilder().sheet("S", many_rows(4)).build());

  ASSERT_TRUE(document->load_sheet(0));
  const SheetStatus status = wait_done(*document, 0);
  EXPECT_EQ(status.error, "The file changed after it was opened. Reload to read it.");
  EXPECT_EQ(status.rows, 0u);
  const FileState state = document->file_state();
  EXPECT_EQ(state.state, FileStateKind::Changed);
  EXPECT_EQ(state.size, std::filesystem::file_size(file.path()));
  EXPECT_TRUE(state.modified_ms);
}

TEST(LoadSheet, FileDeletedAfterOpen) {
  const TempFile file(WorkbookBuilder().sheet("S", "").build());
  auto document = open_ok(file.path());
  ASSERT_TRUE(document);
  const FileState same = document->file_state();
  EXPECT_EQ(same.state, FileStateKind::Same);
  EXPECT_EQ(same.modified_ms, document->modified_ms());
  EXPECT_EQ(same.size, document->size());

  std::filesystem::remove(file.path());
  const FileState gone = document->file_state();
  EXPECT_EQ(gone.state, FileStateKind::Unavailable);
  EXPECT_EQ(gone.modified_ms, std::nullopt);
  EXPECT_EQ(gone.size, std::nullopt);
  ASSERT_TRUE(document->load_sheet(0));
  EXPECT_EQ(wait_done(*document, 0).error, "io: No such file or directory");
}

TEST(LoadSheet, CloseStopsARunningLoad) {
  const TempFile file(WorkbookBuilder().sheet("S", many_rows(200'000)).build());
  auto document = open_ok(file.path());
  ASSERT_TRUE(document);
  ASSERT_TRUE(document->load_sheet(0));
  const uint64_t find_generation = document->find_generation;
  document->close();
  // close() joined the loading thread: the load has ended when it returns.
  EXPECT_TRUE(document->sheet_state(0)->done);
  const SheetStatus status = wait_done(*document, 0);
  EXPECT_TRUE(status.cancelled);
  EXPECT_EQ(status.error, std::nullopt);
  EXPECT_LT(status.rows, 200'000u);
  EXPECT_TRUE(document->copy_cancel);
  EXPECT_EQ(document->find_generation.load(), find_generation + 1);
  EXPECT_EQ(document->stats_generation.load(), 1u);
  EXPECT_EQ(document->view_generation.load(), 1u);
  // Whatever arrived before the cancel stays readable, in whole batches.
  if (status.rows > 0) {
    EXPECT_EQ(decode_window(document->read_window(0, status.rows - 1, status.rows, 0, 1)),
              (std::vector<WindowCell>{{CellKind::NUMBER, std::to_string(status.rows)}}));
  }
}

TEST(LoadSheet, CancelLoadStopsOnlyThatSheet) {
  const TempFile file(
      WorkbookBuilder().sheet("S", many_rows(200'000)).sheet("T", many_rows(10)).build());
  auto document = open_ok(file.path());
  ASSERT_TRUE(document);
  ASSERT_TRUE(document->load_sheet(0));
  document->cancel_load(0);
  ASSERT_TRUE(document->load_sheet(1));
  const SheetStatus stopped = wait_done(*document, 0);
  EXPECT_TRUE(stopped.cancelled);
  EXPECT_EQ(stopped.error, std::nullopt);
  const SheetStatus other = wait_done(*document, 1);
  EXPECT_FALSE(other.cancelled);
  EXPECT_EQ(other.rows, 10u);
}

TEST(LoadSheet, LoadAskedForAfterCloseEndsAtOnce) {
  const TempFile file(WorkbookBuilder().sheet("S", many_rows(10)).build());
  auto document = open_ok(file.path());
  ASSERT_TRUE(document);
  document->close();
  ASSERT_TRUE(document->load_sheet(0));
  const SheetStatus status = document->status(0, 0);
  EXPECT_TRUE(status.done);
  EXPECT_TRUE(status.cancelled);
  EXPECT_EQ(status.rows, 0u);
}

// The document owns its loading thread: dropping the last holder stops the
// load and joins it, so nothing of the document runs on afterwards.
TEST(LoadSheet, DroppingTheDocumentStopsAndJoinsItsLoad) {
  const TempFile file(WorkbookBuilder().sheet("S", many_rows(200'000)).build());
  std::shared_ptr<SheetState> state;
  {
    auto document = open_ok(file.path());
    ASSERT_TRUE(document);
    ASSERT_TRUE(document->load_sheet(0));
    state = document->sheet_state(0);
  }
  EXPECT_TRUE(state->done);
  EXPECT_TRUE(state->cancelled);
  EXPECT_LT(state->read_store()->rows(), 200'000u);
}

class FakeExcel : public ExcelWorkbook {
 public:
  void load_sheet(uint64_t sheet, std::shared_ptr<SheetState> state) override {
    loads.emplace_back(sheet, std::move(state));
  }
  void close_workbook() override { ++closes; }

  std::vector<std::pair<uint64_t, std::shared_ptr<SheetState>>> loads;
  int closes = 0;
};

TEST(ExcelDocument, HandsLoadsToTheReaderAndClosesOnce) {
  auto excel = std::make_shared<FakeExcel>();
  const std::vector<SheetEntry> sheets = {{"One", "", SheetVisibility::Visible, 0},
                                          {"Two", "", SheetVisibility::Hidden, 0}};
  auto opened = open_excel_document("/tmp/book.xlsx", FileIdentity{10, kUnixEpochTicks}, sheets,
                                    0, false, excel);
  ASSERT_TRUE(opened);
  auto document = std::move(opened).value();
  const OpenResult result = document->open_result();
  EXPECT_TRUE(result.is_protected);
  EXPECT_FALSE(result.basic_formats);
  EXPECT_EQ(result.modified_ms, 0u);
  EXPECT_EQ(result.file_name, "book.xlsx");

  ASSERT_TRUE(document->load_sheet(1));
  ASSERT_TRUE(document->load_sheet(1));
  ASSERT_EQ(excel->loads.size(), 1u);
  EXPECT_EQ(excel->loads[0].first, 1u);
  EXPECT_EQ(excel->loads[0].second, document->sheet_state(1));
  EXPECT_EQ(excel->loads[0].second->bytes_total.load(), 0u);

  document->close();
  document->close();
  EXPECT_EQ(excel->closes, 1);
}

}  // namespace
}  // namespace lumacel
