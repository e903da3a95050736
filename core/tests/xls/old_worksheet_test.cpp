// Excel 2.x to 4.0 files: a bare worksheet stream of BIFF2, BIFF3 or BIFF4
// records, its cell records of each version, its formats numbered by
// position and its XFs of each layout.
#include <gtest/gtest.h>

#include <map>

#include "xls_test_util.h"

namespace lumacel::testing {
namespace {

using Cells = std::vector<std::string>;
using Codes = std::map<uint32_t, std::string>;

xls::Workbook open_old(const std::string& stream) {
  auto workbook = xls::Workbook::open_bytes(std::vector<uint8_t>(stream.begin(), stream.end()));
  if (!workbook) {
    ADD_FAILURE() << "open failed: " << workbook.error().text;
    std::abort();
  }
  return std::move(*workbook);
}

std::vector<std::string> old_cells(const xls::Workbook& workbook) {
  auto range = workbook.worksheet_range_at(0);
  if (!range) {
    ADD_FAILURE() << range.error();
    return {};
  }
  return describe_with_xf(*range);
}

// A byte string with an 8-bit count.
std::string short_text(const std::string& text) {
  return std::string(1, static_cast<char>(text.size())) + text;
}

// An 8-byte formula result that is not a number: type, value, then FFFF.
std::string special_result(uint8_t type, uint8_t value) {
  std::string result(8, '\0');
  result[0] = static_cast<char>(type);
  result[2] = static_cast<char>(value);
  result[6] = result[7] = '\xFF';
  return result;
}

TEST(XlsOldWorksheet, Biff2CellsAndTheirXfs) {
  const std::string globals =
      biff_record(0x0042, le16(0x8001)) +  // Windows ANSI
      biff_record(0x001E, short_text("General")) + biff_record(0x001E, short_text("0.00%")) +
      biff_record(0x001E, short_text("d-mmm-yy")) +
      // XF: font, a byte not used, the format (with the locked bit), alignment.
      biff_record(0x0043, std::string("\x00\x00\x40\x00", 4)) +
      biff_record(0x0043, std::string("\x00\x00\x41\x00", 4)) +
      biff_record(0x0043, std::string("\x00\x00\x42\x00", 4));
  const std::string tail = le16(0) + "\x01\x1E\x01";  // options, size, the formula
  const std::string cells =
      biff_record(0x0002, biff2_cell_head(0, 0, 0) + le16(42)) +
      biff_record(0x0003, biff2_cell_head(0, 1, 1) + f64(0.5)) +
      biff_record(0x0004, biff2_cell_head(1, 0, 0) + short_text("caf\xE9")) +
      biff_record(0x0005, biff2_cell_head(1, 1, 0) + std::string("\x01\x00", 2)) +
      biff_record(0x0005, biff2_cell_head(1, 2, 0) + std::string("\x07\x01", 2)) +
      biff_record(0x0044, le16(2)) + biff_record(0x0003, biff2_cell_head(2, 0, 63) + f64(45322)) +
      biff_record(0x0006, biff2_cell_head(3, 0, 1) + f64(2.5) + tail) +
      biff_record(0x0006, biff2_cell_head(4, 0, 0) + special_result(0, 0) + tail) +
      biff_record(0x0007, short_text("from STRING")) +
      biff_record(0x0006, biff2_cell_head(5, 0, 0) + special_result(1, 1) + tail) +
      biff_record(0x0001, biff2_cell_head(6, 0, 0));  // BLANK: no value
  const auto workbook = open_old(old_worksheet_stream(2, globals + cells));
  EXPECT_EQ(workbook.version(), xls::BiffVersion::Biff2);
  ASSERT_EQ(workbook.sheet_metadata().size(), 1u);
  EXPECT_EQ(old_cells(workbook),
            (Cells{"0,0 n 42 xf 0", "0,1 n 0.5 xf 1", "1,0 s caf\u00e9 xf 0", "1,1 b 1 xf 0",
                   "1,2 e #DIV/0! xf 0", "2,0 n 45322 xf 2", "3,0 n 2.5 xf 1",
                   "4,0 s from STRING xf 0", "5,0 b 1 xf 0"}));
  EXPECT_EQ(workbook.xf_formats(), (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(workbook.format_codes(), (Codes{{0, "General"}, {1, "0.00%"}, {2, "d-mmm-yy"}}));
}

// A BIFF2 stream written without XF records names each cell's format in the
// cell's attributes.
TEST(XlsOldWorksheet, Biff2WithoutXfsTakesTheCellsFormats) {
  const std::string records =
      biff_record(0x001E, short_text("General")) + biff_record(0x001E, short_text("0%")) +
      biff_record(0x0003, biff2_cell_head(0, 0, 0, 1) + f64(0.25)) +
      biff_record(0x0003, biff2_cell_head(0, 1, 0, 0) + f64(3));
  const auto workbook = open_old(old_worksheet_stream(2, records));
  EXPECT_EQ(old_cells(workbook), (Cells{"0,0 n 0.25 xf 1", "0,1 n 3 xf 0"}));
  ASSERT_GE(workbook.xf_formats().size(), 2u);
  EXPECT_EQ(workbook.xf_formats()[1], 1u);
}

TEST(XlsOldWorksheet, Biff3AndBiff4CellsFormatsAndXfs) {
  for (int version : {3, 4}) {
    SCOPED_TRACE(version);
    auto format = [&](const std::string& code) {
      return version == 3 ? biff_record(0x001E, short_text(code))
                          : biff_record(0x041E, le16(0) + short_text(code));
    };
    // XF: font, format, then the rest of the layout.
    auto xf = [&](uint8_t number_format) {
      return biff_record(version == 3 ? 0x0243 : 0x0443,
                         std::string(1, '\0') + static_cast<char>(number_format) +
                             std::string(10, '\0'));
    };
    const std::string label = biff_record(0x0204, le16(1) + le16(0) + le16(1) + le16(2) + "hi");
    const uint16_t formula = version == 3 ? 0x0206 : 0x0406;
    const std::string tail = le16(0) + le16(3) + "\x1E\x01\x00";
    const std::string records =
        biff_record(0x0022, le16(1)) + format("General") + format("0.0") +
        format("yyyy-mm-dd") + xf(0) + xf(2) + xf(1) + number_record(0, 0, 1, 1462) +
        rk_record(0, 1, 2, (7u << 2) | 2) + label + bool_err_record(1, 1, 0, 0x2A, true) +
        biff_record(formula, le16(2) + le16(0) + le16(2) + f64(1.25) + tail) +
        biff_record(formula, le16(3) + le16(0) + le16(0) + special_result(0, 0) + tail) +
        biff_record(0x0207, le16(3) + "abc");
    const auto workbook = open_old(old_worksheet_stream(version, records));
    EXPECT_EQ(workbook.version(),
              version == 3 ? xls::BiffVersion::Biff3 : xls::BiffVersion::Biff4);
    EXPECT_TRUE(workbook.date1904());
    EXPECT_EQ(old_cells(workbook),
              (Cells{"0,0 n 1462 xf 1", "0,1 n 7 xf 2", "1,0 s hi xf 1", "1,1 e #N/A xf 0",
                     "2,0 n 1.25 xf 2", "3,0 s abc xf 0"}));
    EXPECT_EQ(workbook.xf_formats(), (std::vector<uint32_t>{0, 2, 1}));
    EXPECT_EQ(workbook.format_codes(),
              (Codes{{0, "General"}, {1, "0.0"}, {2, "yyyy-mm-dd"}}));
  }
}

// A stream cut anywhere, or with records too short for their layout, gives
// the cells before the damage and never reads past its end.
TEST(XlsOldWorksheet, CutStreamsKeepTheCellsBefore) {
  const std::string cells = biff_record(0x0003, biff2_cell_head(0, 0, 0) + f64(1)) +
                            biff_record(0x0003, biff2_cell_head(1, 0, 0) + "\x01\x02") +
                            biff_record(0x0004, biff2_cell_head(2, 0, 0) + "\x09" + "ab") +
                            biff_record(0x0002, biff2_cell_head(3, 0, 0) + le16(9));
  const std::string whole = old_worksheet_stream(2, cells);
  EXPECT_EQ(old_cells(open_old(whole)), (Cells{"0,0 n 1 xf 0", "2,0 s ab xf 0", "3,0 n 9 xf 0"}));
  for (size_t cut = 8; cut < whole.size(); ++cut) {
    auto workbook =
        xls::Workbook::open_bytes(std::vector<uint8_t>(whole.begin(), whole.begin() + cut));
    ASSERT_TRUE(workbook) << cut;
    auto range = workbook->worksheet_range_at(0);
    ASSERT_TRUE(range) << cut;
    EXPECT_LE(range->cells().size(), 3u);
  }
}

}  // namespace
}  // namespace lumacel::testing
