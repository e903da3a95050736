// Builds BIFF5/BIFF8 workbook streams in memory for tests: records from raw
// bytes, the common cell records, and whole workbooks whose sheet offsets
// are filled in. Wrap the stream with write_cfb() (cfb_writer.h) to get an
// .xls file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumacel::testing {

std::string le16(uint16_t value);
std::string le32(uint32_t value);
std::string f64(double value);

// One record: number, length, data.
std::string biff_record(uint16_t id, std::string_view data);

// Cell records (row, column, XF index first).
std::string number_record(uint16_t row, uint16_t col, uint16_t xf, double value);
std::string rk_record(uint16_t row, uint16_t col, uint16_t xf, uint32_t rk);
std::string label_sst_record(uint16_t row, uint16_t col, uint16_t xf, uint32_t index);
std::string bool_err_record(uint16_t row, uint16_t col, uint16_t xf, uint8_t value,
                            bool is_error);
// A FORMULA whose saved result is a number.
std::string formula_number_record(uint16_t row, uint16_t col, uint16_t xf, double value);
// A FORMULA whose saved result is special: type 0 text (a STRING record
// follows), 1 bool, 2 error, 3 empty text; value is the bool or error byte.
std::string formula_special_record(uint16_t row, uint16_t col, uint16_t xf, uint8_t type,
                                   uint8_t value);
// An Excel 97 string with a 16-bit count: 8-bit characters (Latin-1 bytes
// given as they are) or 16-bit ones (given as UTF-16 code units).
std::string unicode_string_8(std::string_view latin1);
std::string unicode_string_16(std::u16string_view units);

// An XF record naming format id `format`.
std::string xf_record(uint16_t format);

struct BiffSheet {
  std::string name;        // Latin-1 bytes (BIFF8) or code-page bytes (BIFF5)
  std::string cells;       // the records between the sheet's BOF and EOF
  uint8_t state = 0;       // 0 visible, 1 hidden, 2 very hidden
  uint8_t type = 0;        // 0 worksheet, 2 chart
};

// A workbook stream: globals BOF, `globals` records, one BOUNDSHEET per
// sheet, EOF, then each sheet's BOF, cells and EOF. version 0x0600 writes
// BIFF8 names, 0x0500 BIFF5 names.
std::string workbook_stream(const std::string& globals, const std::vector<BiffSheet>& sheets,
                            uint16_t version = 0x0600);

// An Excel 2.x to 4.0 file (version 2, 3 or 4): the BOF record of that
// version for a worksheet, the records, EOF; no compound file.
std::string old_worksheet_stream(int version, const std::string& records);

// The head of a BIFF2 cell record: row, column and three attribute bytes,
// the XF index in the low 6 bits of the first and a format index in the low
// 6 bits of the second.
std::string biff2_cell_head(uint16_t row, uint16_t col, uint8_t xf, uint8_t format = 0);

// The stream inside a compound file, as the bytes of an .xls file.
std::string xls_file(const std::string& stream, const std::string& stream_name = "Workbook");

}  // namespace lumacel::testing
