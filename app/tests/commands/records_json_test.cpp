#include "commands/records_json.h"

#include <gtest/gtest.h>

namespace lumacel {
namespace {

using Json = nlohmann::ordered_json;

TEST(RecordsJson, OpenResultInWireOrder) {
  OpenResult result;
  result.path = "/data/book.xlsx";
  result.file_name = "book.xlsx";
  result.size = 1234;
  result.modified_ms = 1'700'000'000'000;
  result.sheets = {{0, "One", false}, {2, "Three", true}};
  result.active = 2;
  const Json json = result;
  EXPECT_EQ(json.dump(),
            R"({"path":"/data/book.xlsx","file_name":"book.xlsx","size":1234,)"
            R"("modified_ms":1700000000000,"sheets":[{"index":0,"name":"One","hidden":false},)"
            R"({"index":2,"name":"Three","hidden":true}],"active":2,"basic_formats":false,)"
            R"("protected":false})");
}

TEST(RecordsJson, TextsBecomeValidUtf8) {
  OpenResult result;
  result.path = "/data/b\xFF.xlsx";
  result.sheets = {{0, "bad \xC3", false}};
  const Json json = result;
  EXPECT_EQ(json["path"], "/data/b\xEF\xBF\xBD.xlsx");
  EXPECT_EQ(json["sheets"][0]["name"], "bad \xEF\xBF\xBD");
  EXPECT_EQ(json["modified_ms"], nullptr);
  EXPECT_NO_THROW((void)json.dump());
}

TEST(RecordsJson, OpenFailure) {
  const Json json = OpenFailure{OpenProblem::ExcelFailed, "no Excel"};
  EXPECT_EQ(json.dump(), R"({"problem":"excel_failed","detail":"no Excel"})");
  const std::vector<std::pair<OpenProblem, std::string>> names = {
      {OpenProblem::Missing, "missing"},           {OpenProblem::Password, "password"},
      {OpenProblem::Nasca, "nasca"},               {OpenProblem::Unrecognised, "unrecognised"},
      {OpenProblem::Corrupt, "corrupt"},           {OpenProblem::ExcelFailed, "excel_failed"}};
  for (const auto& [problem, name] : names) EXPECT_EQ(open_problem_text(problem), name);
}

TEST(RecordsJson, StatusInWireOrder) {
  SheetStatus status;
  status.rows = 10;
  status.cols = 3;
  status.estimated_rows = 40;
  status.cells = 25;
  status.not_cached = 1;
  status.hidden_rows = {4, 7};
  status.hidden_rows_total = 5;
  ColumnLayoutBuilder columns;
  columns.add(2, 2, true, false, 0, 16'383);
  columns.add(0, 1, false, true, 8.43f, 16'383);
  status.columns = columns.build();
  EXPECT_EQ(Json(status).dump(),
            R"({"rows":10,"cols":3,"estimated_rows":40,"done":false,"cancelled":false,)"
            R"("truncated":false,"error":null,"cells":25,"not_cached":1,"hidden_rows":[4,7],)"
            R"("hidden_rows_total":5,"hidden_cols":[2],"col_widths":[[0,1,8.43]],)"
            R"("from_cache":false,"gridlines":true,"default_row_height":0.0,)"
            R"("row_heights_total":0,"merges":[]})");
  status.default_row_height = 12.75;
  status.row_heights_total = 3;
  EXPECT_EQ(Json(status)["default_row_height"], 12.75);
  EXPECT_EQ(Json(status)["row_heights_total"], 3);
  status.gridlines = false;
  status.merges = {{0, 0, 0, 2}, {2, 1, 4, 2}};
  EXPECT_EQ(Json(status)["gridlines"], false);
  EXPECT_EQ(Json(status)["merges"].dump(), "[[0,0,0,2],[2,1,4,2]]");
  status.error = "parse: rows out of order";
  status.done = true;
  EXPECT_EQ(Json(status)["error"], "parse: rows out of order");
}

TEST(RecordsJson, CellLooksHoldOnlyWhatDiffersFromAPlainCell) {
  EXPECT_EQ(Json(CellLook{}).dump(), "{}");
  CellLook look;
  look.bold = true;
  look.italic = true;
  look.underline = true;
  look.strike = true;
  look.size = 14;
  look.color = 0xC00000;
  look.fill = 0x0000FF;
  look.horizontal = HorizontalAlign::CenterContinuous;
  look.vertical = VerticalAlign::Top;
  look.wrap = true;
  look.indent = 2;
  EXPECT_EQ(Json(look).dump(),
            R"({"bold":true,"italic":true,"underline":true,"strike":true,"size":14.0,)"
            R"("color":"#c00000","fill":"#0000ff","h":"centerContinuous","v":"top",)"
            R"("wrap":true,"indent":2})");
  // Border edges: only those with a line, the automatic colour left out.
  CellLook boxed;
  boxed.left = {BorderStyle::Thin, std::nullopt};
  boxed.bottom = {BorderStyle::MediumDashDotDot, 0x1F4E78};
  EXPECT_EQ(Json(boxed).dump(),
            R"({"borders":{"left":{"style":"thin"},)"
            R"("bottom":{"style":"mediumDashDotDot","color":"#1f4e78"}}})");
}

TEST(RecordsJson, FileState) {
  EXPECT_EQ(Json(FileState{FileStateKind::Changed, 5, 100}).dump(),
            R"({"state":"changed","modified_ms":5,"size":100})");
  EXPECT_EQ(Json(FileState{}).dump(), R"({"state":"unavailable","modified_ms":null,"size":null})");
  EXPECT_EQ(Json(FileState{FileStateKind::Same, std::nullopt, 0}).dump(),
            R"({"state":"same","modified_ms":null,"size":0})");
}

}  // namespace
}  // namespace lumacel
