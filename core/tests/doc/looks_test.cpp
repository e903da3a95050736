// The workbook's cell looks: read once by the first sheet load, and the style
// index of every cell whose look is not plain carried in the window buffer.
#include <gtest/gtest.h>

#include "doc/document.h"
#include "doc_fixture.h"
#include "query/copy.h"
#include "query/stats.h"
#include "support/biff_writer.h"
#include "support/temp_file.h"
#include "support/workbook_builder.h"

namespace lumacel {
namespace {

using namespace testing;

const char* const kStyles =
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<fonts><font><sz val="11"/></font><font><b/><sz val="11"/></font></fonts>)"
    R"(<fills><fill/><fill/></fills>)"
    R"(<cellXfs><xf fontId="0"/><xf fontId="1"/><xf numFmtId="2" fontId="0"/></cellXfs>)"
    R"(</styleSheet>)";

TEST(CellLooks, ReadWithTheFirstLoadAndCarriedPerCell) {
  const TempFile file(WorkbookBuilder()
                          .sheet("S",
                                 R"(<row r="1"><c r="A1" s="1" t="b"><v>1</v></c>)"
                                 R"(<c r="B1" s="2" t="b"><v>0</v></c></row>)")
                          .part("xl/styles.xml", kStyles)
                          .build());
  auto document = open_ok(file.path());
  ASSERT_TRUE(document);
  EXPECT_EQ(document->looks(), nullptr) << "nothing is read before a sheet loads";
  ASSERT_TRUE(document->load_sheet(0));
  wait_done(*document, 0);
  const auto looks = document->looks();
  ASSERT_NE(looks, nullptr);
  ASSERT_EQ(looks->looks().size(), 3u);
  EXPECT_TRUE(looks->looks()[1].bold);
  EXPECT_TRUE(looks->styled(1));
  EXPECT_FALSE(looks->styled(2)) << "a number format alone draws plain";
  EXPECT_FALSE(looks->styled(3));

  // A1: bold TRUE with its style index after the text; B1 plain; C1 blank.
  const std::vector<uint8_t> expected = {3 | 0x40, 4, 0, 0, 0, 'T', 'R', 'U', 'E', 1, 0,
                                         3,        5, 0, 0, 0, 'F', 'A', 'L', 'S', 'E',
                                         0,        0, 0, 0, 0};
  EXPECT_EQ(document->read_window(0, 0, 1, 0, 3), expected);
}

TEST(CellLooks, AStylePartWithoutLooksStillShowsEveryValue) {
  const TempFile file(WorkbookBuilder()
                          .sheet("S", R"(<row r="1"><c r="A1" s="1" t="b"><v>1</v></c></row>)")
                          .part("xl/styles.xml",
                                R"(<styleSheet><cellXfs><xf/><xf fontId="7"/></cellXfs></styleSheet>)")
                          .build());
  auto document = open_ok(file.path());
  ASSERT_TRUE(document);
  ASSERT_TRUE(document->load_sheet(0));
  wait_done(*document, 0);
  ASSERT_NE(document->looks(), nullptr);
  EXPECT_FALSE(document->looks()->styled(1));
  EXPECT_EQ(decode_window(document->read_window(0, 0, 1, 0, 1)),
            (std::vector<WindowCell>{{CellKind::BOOL, "TRUE"}}));
}

TEST(CellLooks, ALegacyWorkbooksXfsAreItsLooks) {
  // Two fonts (the second bold), XF 0 plain, XF 1 bold with a solid fill in
  // palette entry 10, which the workbook's PALETTE sets.
  auto font = [](uint16_t weight) {
    return biff_record(0x0031, le16(200) + le16(0) + le16(0x7FFF) + le16(weight) + le16(0) +
                                   std::string("\0\0\0\0", 4) + std::string("\x01\0A", 3));
  };
  auto xf = [](uint16_t font_index, uint32_t pattern, uint16_t fore) {
    return biff_record(0x00E0, le16(font_index) + le16(0) + le16(0) + std::string("\x20\0\0\0", 4) +
                                   le32(0) + le32(pattern << 26) + le16(fore));
  };
  const std::string palette =
      biff_record(0x0092, le16(3) + le32(0) + le32(0x00FFFFFF) + le32(0x00563412));
  const std::string globals = font(400) + font(700) + xf(0, 0, 64) + xf(1, 1, 10) + palette;
  const TempFile file(
      xls_file(workbook_stream(globals, {BiffSheet{"S", number_record(0, 0, 1, 5) +
                                                            number_record(0, 1, 0, 6)}})),
      ".xls");
  auto document = open_ok(file.path());
  ASSERT_TRUE(document);
  ASSERT_TRUE(document->load_sheet(0));
  wait_done(*document, 0);
  const auto looks = document->looks();
  ASSERT_NE(looks, nullptr);
  ASSERT_EQ(looks->looks().size(), 2u);
  EXPECT_TRUE(looks->looks()[1].bold);
  EXPECT_EQ(looks->looks()[1].fill, 0x123456u);
  EXPECT_FALSE(looks->styled(0));
  EXPECT_TRUE(looks->styled(1));
  // A1 carries its style index 1 after its text; B1 is plain.
  const std::vector<uint8_t> expected = {1 | 0x40, 1, 0, 0, 0, '5', 1, 0,
                                         1,        1, 0, 0, 0, '6'};
  EXPECT_EQ(document->read_window(0, 0, 1, 0, 2), expected);
}

// A fill over cells without values: they draw and make the sheet's extent,
// while every query still finds them empty.
TEST(CellLooks, FormattedBlanksDrawAndMakeTheExtentButHoldNoValue) {
  const char* const styles =
      R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
      R"(<fonts><font><sz val="11"/></font></fonts>)"
      R"(<fills><fill/><fill/><fill><patternFill patternType="solid">)"
      R"(<fgColor rgb="FFFFFF00"/></patternFill></fill></fills>)"
      R"(<cellXfs><xf/><xf fillId="2"/><xf numFmtId="2"/></cellXfs>)"
      R"(</styleSheet>)";
  const TempFile file(WorkbookBuilder()
                          .sheet("S",
                                 R"(<row r="1"><c r="A1" t="inlineStr"><is><t>x</t></is></c>)"
                                 R"(<c r="B1" s="1"/><c r="C1" s="1"></c><c r="D1"/></row>)"
                                 R"(<row r="2"><c r="B2" s="1"/><c r="D2" s="1"/></row>)"
                                 R"(<row r="4"><c r="F4" s="2"/></row>)")
                          .part("xl/styles.xml", styles)
                          .build());
  auto document = open_ok(file.path());
  ASSERT_TRUE(document);
  ASSERT_TRUE(document->load_sheet(0));
  wait_done(*document, 0);
  const SheetStatus status = document->status(0, 0);
  EXPECT_EQ(status.rows, 4u) << "F4's number format alone still belongs to the used range";
  EXPECT_EQ(status.cols, 6u);
  EXPECT_EQ(status.value_rows, 1u);
  EXPECT_EQ(status.value_cols, 1u);
  EXPECT_EQ(status.cells, 1u);

  // A1 plain; B1 and C1 blank with the fill's style; D1 blank and plain.
  const std::vector<uint8_t> row1 = {2, 1, 0, 0, 0, 'x', 0x40, 0, 0, 0, 0, 1, 0,
                                     0x40, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(document->read_window(0, 0, 1, 0, 4), row1);
  // B2 and D2 filled, C2 between them not; F4's style draws plain.
  const std::vector<uint8_t> row2 = {0x40, 0, 0, 0, 0, 1, 0, 0,    0, 0, 0,
                                     0,    0x40, 0, 0, 0, 0, 1, 0};
  EXPECT_EQ(document->read_window(0, 1, 2, 1, 4), row2);
  EXPECT_EQ(document->read_window(0, 3, 4, 5, 6), (std::vector<uint8_t>{0, 0, 0, 0, 0}));

  const Sel all{0, 3, 0, 5};
  EXPECT_EQ(stats(*document, 0, all).count, 1u);
  const auto copied = copy(*document, 0, Sel{0, 1, 0, 3}, CopyOptions{});
  ASSERT_TRUE(copied);
  EXPECT_EQ(copied->text, "x\r\n") << "copy ends at the last value, as before";
}

// Whole rows and columns of a style: their empty cells draw it, while only
// the cells and formatted blanks make the extent.
TEST(CellLooks, FormattedRowsAndColumnsDrawWithoutWideningTheSheet) {
  const char* const styles =
      R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
      R"(<fonts><font><sz val="11"/></font><font><b/></font></fonts>)"
      R"(<fills><fill/><fill/><fill><patternFill patternType="solid">)"
      R"(<fgColor rgb="FFFFFF00"/></patternFill></fill></fills>)"
      R"(<cellXfs><xf/><xf fillId="2"/><xf fontId="1"/></cellXfs>)"
      R"(</styleSheet>)";
  const std::string sheet =
      R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
      R"(<cols><col min="2" max="16384" width="9" style="2"/><col min="3" max="3" style="1"/></cols>)"
      R"(<sheetData><row r="1" s="1"><c r="A1"><v>1</v></c><c r="B1" s="2"/></row>)"
      R"(<row r="2" spans="1:2" s="1" customFormat="1"><c r="A2"><v>2</v></c></row>)"
      R"(<row r="3"><c r="A3"><v>3</v></c></row></sheetData></worksheet>)";
  const TempFile file(
      WorkbookBuilder().sheet_part("S", sheet).part("xl/styles.xml", styles).build());
  auto document = open_ok(file.path());
  ASSERT_TRUE(document);
  ASSERT_TRUE(document->load_sheet(0));
  wait_done(*document, 0);
  const SheetStatus status = document->status(0, 0);
  EXPECT_EQ(status.rows, 3u);
  EXPECT_EQ(status.cols, 2u) << "B1's own blank counts; whole rows and columns do not";

  // Row 1 has a style but not customFormat: B1 keeps its own, C1 takes the
  // later column record's fill, D1 the first column record's style. Row 2 is
  // formatted: its empty cells take the row's fill. The style index of each
  // cell, -1 for none:
  const auto styles_of = [&](uint32_t row) {
    std::vector<int> out;
    const std::vector<uint8_t> bytes = document->read_window(0, row, row + 1, 0, 4);
    size_t pos = 0;
    while (pos < bytes.size()) {
      const uint8_t flags = bytes[pos];
      const uint32_t length = bytes[pos + 1] | bytes[pos + 2] << 8;
      pos += 5 + length;
      if (flags & 0x40) {
        out.push_back(bytes[pos] | bytes[pos + 1] << 8);
        pos += 2;
      } else {
        out.push_back(-1);
      }
    }
    return out;
  };
  EXPECT_EQ(styles_of(0), (std::vector<int>{-1, 2, 1, 2}));
  EXPECT_EQ(styles_of(1), (std::vector<int>{-1, 1, 1, 1}));
  EXPECT_EQ(styles_of(2), (std::vector<int>{-1, 2, 1, 2}));
}

}  // namespace
}  // namespace lumacel
