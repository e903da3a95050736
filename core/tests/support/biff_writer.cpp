#include "support/biff_writer.h"

#include <bit>

#include "support/cfb_writer.h"

namespace lumacel::testing {

std::string le16(uint16_t value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

std::string le32(uint32_t value) {
  return le16(static_cast<uint16_t>(value & 0xFFFF)) + le16(static_cast<uint16_t>(value >> 16));
}

std::string f64(double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  return le32(static_cast<uint32_t>(bits)) + le32(static_cast<uint32_t>(bits >> 32));
}

std::string biff_record(uint16_t id, std::string_view data) {
  return le16(id) + le16(static_cast<uint16_t>(data.size())) + std::string(data);
}

namespace {
std::string cell_head(uint16_t row, uint16_t col, uint16_t xf) {
  return le16(row) + le16(col) + le16(xf);
}
}  // namespace

std::string number_record(uint16_t row, uint16_t col, uint16_t xf, double value) {
  return biff_record(0x0203, cell_head(row, col, xf) + f64(value));
}

std::string rk_record(uint16_t row, uint16_t col, uint16_t xf, uint32_t rk) {
  return biff_record(0x027E, cell_head(row, col, xf) + le32(rk));
}

std::string label_sst_record(uint16_t row, uint16_t col, uint16_t xf, uint32_t index) {
  return biff_record(0x00FD, cell_head(row, col, xf) + le32(index));
}

std::string bool_err_record(uint16_t row, uint16_t col, uint16_t xf, uint8_t value,
                            bool is_error) {
  std::string data = cell_head(row, col, xf);
  data += static_cast<char>(value);
  data += static_cast<char>(is_error ? 1 : 0);
  return biff_record(0x0205, data);
}

namespace {
// Result, option flags, cache field, then a formula of one token (ptgInt 1).
std::string formula_tail() { return le16(0) + le32(0) + le16(3) + "\x1E\x01\x00"; }
}  // namespace

std::string formula_number_record(uint16_t row, uint16_t col, uint16_t xf, double value) {
  return biff_record(0x0006, cell_head(row, col, xf) + f64(value) + formula_tail());
}

std::string formula_special_record(uint16_t row, uint16_t col, uint16_t xf, uint8_t type,
                                   uint8_t value) {
  std::string result(8, '\0');
  result[0] = static_cast<char>(type);
  result[2] = static_cast<char>(value);
  result[6] = '\xFF';
  result[7] = '\xFF';
  return biff_record(0x0006, cell_head(row, col, xf) + result + formula_tail());
}

std::string unicode_string_8(std::string_view latin1) {
  return le16(static_cast<uint16_t>(latin1.size())) + '\0' + std::string(latin1);
}

std::string unicode_string_16(std::u16string_view units) {
  std::string out = le16(static_cast<uint16_t>(units.size())) + '\x01';
  for (char16_t unit : units) out += le16(unit);
  return out;
}

std::string xf_record(uint16_t format) {
  return biff_record(0x00E0, le16(0) + le16(format) + std::string(16, '\0'));
}

std::string workbook_stream(const std::string& globals, const std::vector<BiffSheet>& sheets,
                            uint16_t version) {
  const bool biff8 = version == 0x0600;
  auto bof = [&](uint16_t type) {
    return biff_record(0x0809, le16(version) + le16(type) + std::string(biff8 ? 12 : 4, '\0'));
  };
  const std::string eof = biff_record(0x000A, "");
  auto bound_sheet = [&](const BiffSheet& sheet, uint32_t offset) {
    std::string data = le32(offset);
    data += static_cast<char>(sheet.state);
    data += static_cast<char>(sheet.type);
    data += static_cast<char>(sheet.name.size());
    if (biff8) data += '\0';
    return biff_record(0x0085, data + sheet.name);
  };
  // Lay out once to learn the offsets, then write them in.
  size_t globals_size = bof(5).size() + globals.size() + eof.size();
  for (const BiffSheet& sheet : sheets) globals_size += bound_sheet(sheet, 0).size();
  std::string stream = bof(5) + globals;
  std::string bodies;
  for (const BiffSheet& sheet : sheets) {
    stream += bound_sheet(sheet, static_cast<uint32_t>(globals_size + bodies.size()));
    bodies += bof(sheet.type == 2 ? 0x20 : 0x10) + sheet.cells + eof;
  }
  return stream + eof + bodies;
}

std::string old_worksheet_stream(int version, const std::string& records) {
  const uint16_t bof = version == 2 ? 0x0009 : version == 3 ? 0x0209 : 0x0409;
  return biff_record(bof, le16(0) + le16(0x0010)) + records + biff_record(0x000A, "");
}

std::string biff2_cell_head(uint16_t row, uint16_t col, uint8_t xf, uint8_t format) {
  std::string head = le16(row) + le16(col);
  head += static_cast<char>(0x40 | xf);  // the locked bit set, as Excel writes it
  head += static_cast<char>(format);
  head += '\0';
  return head;
}

std::string xls_file(const std::string& stream, const std::string& stream_name) {
  return write_cfb({CfbStream{stream_name, stream}}).bytes;
}

}  // namespace lumacel::testing
