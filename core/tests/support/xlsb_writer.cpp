/*
 * Writes binary workbook packages. Small helpers encode values as little-endian bytes and frame
 * them as records of type, size and data; the builder strings such records together into workbook,
 * sheet, string and style parts. A test encodes a sheet's rows and cells with the helpers and
 * hands them over as one string, which parts() wraps in the records that open and close a sheet.
 * XML relationships tie the binary parts together, overrides come last, and build() zips the
 * outcome.
 */
#include "support/xlsb_writer.h"

#include <bit>

#include "support/zip_writer.h"

namespace lumacel::testing {

namespace xlsb {

namespace {

// Seven bits per byte, lowest first, with the top bit set while more follow: 300 becomes AC 02.
// Zero still takes one byte, hence the do loop.
void put_varint(std::string& out, uint32_t value) {
  do {
    uint8_t byte = value & 0x7F;
    value >>= 7;
    if (value != 0) byte |= 0x80;
    out.push_back(static_cast<char>(byte));
  } while (value != 0);
}

// Decodes valid UTF-8 (tests write only valid text) to UTF-16.
std::u16string to_utf16(std::string_view utf8) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    uint32_t cp = 0;
    size_t len = 1;
    // The lead byte gives the length of the sequence and its own payload bits; there is no check
    // for malformed input.
    if (b < 0x80) {
      cp = b;
    } else if (b < 0xE0) {
      cp = b & 0x1F;
      len = 2;
    } else if (b < 0xF0) {
      cp = b & 0x0F;
      len = 3;
    } else {
      cp = b & 0x07;
      len = 4;
    }
    // Each further byte adds six bits: E2 82 AC starts from 2, goes to 0x82 and ends as 0x20AC.
    for (size_t k = 1; k < len; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += len;
    if (cp >= 0x10000) {
      // Beyond 16 bits, the value is split into a surrogate pair: U+1F600 leaves 0xF600, which
      // gives D83D and DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

}  // namespace

std::string header(uint16_t type, uint32_t size) {
  std::string out;
  // Types up to 0x7F take one byte. Larger ones set the top bit and put the remaining bits in a
  // second byte: 627 becomes F3 04.
  out.push_back(static_cast<char>((type & 0x7F) | (type > 0x7F ? 0x80 : 0)));
  if (type > 0x7F) out.push_back(static_cast<char>(type >> 7));
  put_varint(out, size);
  return out;
}

// The size covers the data alone, not the header. Calling header() directly lets a test state a
// size that differs from the bytes that follow.
std::string record(uint16_t type, std::string_view data) {
  return header(type, static_cast<uint32_t>(data.size())) + std::string(data);
}

std::string u8(uint8_t value) { return std::string(1, static_cast<char>(value)); }

std::string u16(uint16_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// Low half first, so 0x12345678 is stored as 78 56 34 12.
std::string u32(uint32_t value) {
  return u16(static_cast<uint16_t>(value)) + u16(static_cast<uint16_t>(value >> 16));
}

// Stores the bit pattern of the double unchanged: 1.0 is six zero bytes, then F0 3F.
std::string f64(double value) {
  const auto bits = std::bit_cast<uint64_t>(value);
  return u32(static_cast<uint32_t>(bits)) + u32(static_cast<uint32_t>(bits >> 32));
}

// The count is in UTF-16 units, so a character beyond U+FFFF counts as two. Taking units directly
// also allows unpaired surrogates, which valid UTF-8 cannot express.
std::string wide_units(const std::u16string& units) {
  std::string out = u32(static_cast<uint32_t>(units.size()));
  for (const char16_t unit : units) out += u16(unit);
  return out;
}

std::string wide(std::string_view utf8) { return wide_units(to_utf16(utf8)); }

// This count stands for no string at all, while wide("") writes a count of zero.
std::string absent_wide() { return u32(0xFFFFFFFF); }

std::string row(uint32_t index, bool hidden) {
  // row, style, height, two flag bytes (bit 4 of the second: hidden), and
  // the column spans count.
  return record(kRow,
                u32(index) + u32(0) + u16(300) + u8(0) + u8(hidden ? 0x10 : 0) + u8(0) + u32(0));
}

// The record holds no row number; a cell belongs to the last row record before it, so row() has to
// come first. The value must already be encoded to suit the type.
std::string cell(uint16_t type, uint32_t column, uint32_t style, std::string_view value) {
  return record(type, u32(column) + u32(style) + std::string(value));
}

std::string column_info(uint32_t first, uint32_t last, uint32_t width256, bool hidden) {
  return record(kColumnInfo, u32(first) + u32(last) + u32(width256) + u32(0) + u16(hidden ? 1 : 0));
}

}  // namespace xlsb

namespace {

constexpr const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kPkgRel = "http://schemas.openxmlformats.org/package/2006/relationships";

// Takes just the last segment of the type; the common prefix is added here.
std::string relationship(const std::string& id, const std::string& type,
                         const std::string& target) {
  return "<Relationship Id=\"" + id + "\" Type=\"" + kRel + "/" + type + "\" Target=\"" + target +
         "\"/>";
}

}  // namespace

XlsbBuilder& XlsbBuilder::sheet(std::string name, std::string records, uint32_t state) {
  sheets_.push_back({std::move(name), std::move(records), state});
  return *this;
}

XlsbBuilder& XlsbBuilder::shared_strings(std::vector<std::string> strings) {
  shared_strings_ = std::move(strings);
  return *this;
}

XlsbBuilder& XlsbBuilder::styles(std::vector<uint16_t> xf_format_ids,
                                 std::map<uint16_t, std::string> custom_formats) {
  styles_ = std::make_pair(std::move(xf_format_ids), std::move(custom_formats));
  return *this;
}

XlsbBuilder& XlsbBuilder::date1904(bool on) {
  date1904_ = on;
  return *this;
}

XlsbBuilder& XlsbBuilder::active_tab(uint32_t tab) {
  active_tab_ = tab;
  return *this;
}

XlsbBuilder& XlsbBuilder::part(std::string name, std::string content) {
  overrides_[std::move(name)] = std::move(content);
  return *this;
}

XlsbBuilder& XlsbBuilder::remove(std::string name) {
  overrides_[std::move(name)] = std::nullopt;
  return *this;
}

std::string XlsbBuilder::workbook_part() const {
  using namespace xlsb;
  std::string out = record(131, "");  // begin book
  out += record(kWorkbookProperties, u32(date1904_ ? 1 : 0) + u32(0) + wide(""));
  // Without a chosen tab, the whole view record is left out.
  if (active_tab_) {
    // Window position and size, flags, then the active tab at 24.
    out += record(kWorkbookView, u32(0) + u32(0) + u32(1000) + u32(800) + u32(600) + u32(0) +
                                     u32(*active_tab_) + u32(0) + u8(0x78));
  }
  for (size_t i = 0; i < sheets_.size(); ++i) {
    // Must match the Id that parts() gives the same sheet in the relationships.
    const std::string id = "rId" + std::to_string(i + 1);
    out += record(kSheet, u32(sheets_[i].state) + u32(static_cast<uint32_t>(i + 1)) + wide(id) +
                              wide(sheets_[i].name));
  }
  out += record(132, "");  // end book
  return out;
}

std::map<std::string, std::string> XlsbBuilder::parts() const {
  using namespace xlsb;
  std::map<std::string, std::string> parts;
  parts["[Content_Types].xml"] =
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
  parts["_rels/.rels"] = std::string("<Relationships xmlns=\"") + kPkgRel + "\">" +
                         relationship("rId1", "officeDocument", "xl/workbook.bin") +
                         "</Relationships>";
  parts["xl/workbook.bin"] = workbook_part();
  std::string rels = std::string("<Relationships xmlns=\"") + kPkgRel + "\">";
  for (size_t i = 0; i < sheets_.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    rels += relationship("rId" + n, "worksheet", "worksheets/sheet" + n + ".bin");
    // The caller's records land inside the sheet data block, which itself sits between the records
    // that begin and end the sheet.
    parts["xl/worksheets/sheet" + n + ".bin"] = record(129, "") + record(145, "") +
                                                sheets_[i].records + record(kEndSheetData, "") +
                                                record(130, "");
  }
  if (shared_strings_) {
    rels += relationship("rIdSST", "sharedStrings", "sharedStrings.bin");
    // The one count serves as both the total and the unique number of strings.
    const auto count = static_cast<uint32_t>(shared_strings_->size());
    std::string sst = record(159, u32(count) + u32(count));
    // The leading zero is the flag byte: plain text, with no formatting runs or phonetic data
    // after it.
    for (const std::string& s : *shared_strings_) sst += record(kStringItem, u8(0) + wide(s));
    sst += record(160, "");
    parts["xl/sharedStrings.bin"] = sst;
  }
  if (styles_) {
    rels += relationship("rIdStyles", "styles", "styles.bin");
    std::string styles = record(278, "");
    for (const auto& [id, code] : styles_->second)
      styles += record(kNumberFormat, u16(id) + wide(code));
    // One cell-style format (not a cell format), then the cell formats.
    styles += record(626, u32(1)) +
              record(kCellFormat, u16(0xFFFF) + u16(99) + std::string(12, '\0')) + record(627, "");
    // The style format above uses the same record type, so only the records between this begin and
    // its end count as cell formats. A cell's style index is a position among them, starting at 0.
    styles += record(kBeginCellFormats, u32(static_cast<uint32_t>(styles_->first.size())));
    for (const uint16_t id : styles_->first) {
      styles += record(kCellFormat, u16(0) + u16(id) + std::string(12, '\0'));
    }
    styles += record(kEndCellFormats, "") + record(279, "");
    parts["xl/styles.bin"] = styles;
  }
  rels += "</Relationships>";
  parts["xl/_rels/workbook.bin.rels"] = rels;
  // Last, so that a test can replace or remove any generated part, the relationships included.
  for (const auto& [name, content] : overrides_) {
    if (content) {
      parts[name] = *content;
    } else {
      parts.erase(name);
    }
  }
  return parts;
}

std::string XlsbBuilder::build() const {
  std::vector<std::pair<std::string, std::string>> entries;
  // Copies the sorted map into a list, so the zip entries are given in name order.
  for (auto& [name, content] : parts()) entries.emplace_back(name, content);
  return make_zip(entries);
}

}  // namespace lumacel::testing
