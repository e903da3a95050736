// The workbook's cell looks: read once by the first sheet load, and the style
// index of every cell whose look is not plain carried in the window buffer.
#include <gtest/gtest.h>

#include "doc/document.h"
#include "doc_fixture.h"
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

}  // namespace
}  // namespace lumacel
