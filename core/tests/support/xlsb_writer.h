// Builds binary workbook (.xlsb) parts and packages in memory for tests:
// records from their type and data, the common field encodings, and a whole
// package of named sheets whose worksheet parts are records of our choosing.
//
//   std::string rows = xlsb::row(0) + xlsb::cell(xlsb::kNumber, 2, 0, xlsb::f64(1.5));
//   std::string bytes = XlsbBuilder().sheet("Data", rows).build();
//
// Every part can be replaced or removed to build faulty packages.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumacel::testing {

namespace xlsb {

// Record types used by the builders and tests.
enum : uint16_t {
  kRow = 0,
  kBlank = 1,
  kRk = 2,
  kError = 3,
  kBool = 4,
  kNumber = 5,
  kText = 6,
  kSharedString = 7,
  kFormulaText = 8,
  kFormulaNumber = 9,
  kFormulaBool = 10,
  kFormulaError = 11,
  kStringItem = 19,
  kNumberFormat = 44,
  kCellFormat = 47,
  kColumnInfo = 60,
  kRichText = 62,
  kEndSheetData = 146,
  kSheetDimension = 148,
  kWorkbookProperties = 153,
  kSheet = 156,
  kWorkbookView = 158,
  kBeginCellFormats = 617,
  kEndCellFormats = 618,
};

// The framing alone: the type and size in their shortest forms.
std::string header(uint16_t type, uint32_t size);
// A whole record.
std::string record(uint16_t type, std::string_view data);

std::string u8(uint8_t value);
std::string u16(uint16_t value);
std::string u32(uint32_t value);
std::string f64(double value);
// A wide string from UTF-8 text.
std::string wide(std::string_view utf8);
// A wide string of raw UTF-16 code units (for unpaired surrogates).
std::string wide_units(const std::u16string& units);
// The count that marks an absent wide string.
std::string absent_wide();

// A row header for row (0-based), hidden or not.
std::string row(uint32_t index, bool hidden = false);
// A cell record: column, style field, then the value bytes.
std::string cell(uint16_t type, uint32_t column, uint32_t style, std::string_view value);
// A column information record (width in 1/256 of a character).
std::string column_info(uint32_t first, uint32_t last, uint32_t width256, bool hidden);

}  // namespace xlsb

class XlsbBuilder {
 public:
  // Adds a sheet whose worksheet part holds these records; the end-of-sheet-
  // data record is not added. state: 0 visible, 1 hidden, 2 very hidden.
  XlsbBuilder& sheet(std::string name, std::string records, uint32_t state = 0);
  XlsbBuilder& shared_strings(std::vector<std::string> strings);
  // Cell format numFmtIds (after one cell-style format that must not count)
  // and custom format codes.
  XlsbBuilder& styles(std::vector<uint16_t> xf_format_ids,
                      std::map<uint16_t, std::string> custom_formats = {});
  XlsbBuilder& date1904(bool on = true);
  XlsbBuilder& active_tab(uint32_t tab);

  // Overrides a part's content (or adds a part), or removes it.
  XlsbBuilder& part(std::string name, std::string content);
  XlsbBuilder& remove(std::string name);

  // The workbook part's records as built.
  std::string workbook_part() const;
  std::map<std::string, std::string> parts() const;
  std::string build() const;

 private:
  struct Sheet {
    std::string name;
    std::string records;
    uint32_t state = 0;
  };
  std::vector<Sheet> sheets_;
  std::optional<std::vector<std::string>> shared_strings_;
  std::optional<std::pair<std::vector<uint16_t>, std::map<uint16_t, std::string>>> styles_;
  bool date1904_ = false;
  std::optional<uint32_t> active_tab_;
  std::map<std::string, std::optional<std::string>> overrides_;
};

}  // namespace lumacel::testing
