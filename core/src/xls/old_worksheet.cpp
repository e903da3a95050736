#include "xls/old_worksheet.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "util/little_endian.h"
#include "xls/record_cursor.h"
#include "xls/record_ids.h"
#include "xls/text_decoding.h"

namespace lumacel::xls {
namespace {

// XF slots of a BIFF2 cell: 6 bits, so the formats of XFs are bounded too.
constexpr uint32_t kBiff2XfSlots = 64;

std::optional<BiffVersion> version_of(uint16_t bof_id) {
  switch (bof_id) {
    case record::kBofBiff2: return BiffVersion::Biff2;
    case record::kBofBiff3: return BiffVersion::Biff3;
    case record::kBofBiff4: return BiffVersion::Biff4;
    default: return std::nullopt;
  }
}

SheetType type_of(uint16_t substream) {
  switch (substream) {
    case record::kSubstreamWorksheet: return SheetType::Worksheet;
    case record::kSubstreamChart: return SheetType::Chart;
    case record::kSubstreamMacroSheet: return SheetType::MacroSheet;
    default: return SheetType::Other;
  }
}

// A byte string with an 8-bit count at `at`, cut to the record's end.
std::span<const uint8_t> short_byte_text(std::span<const uint8_t> data, size_t at) {
  if (data.size() <= at) return {};
  const size_t count = data[at];
  return data.subspan(at + 1, std::min(count, data.size() - at - 1));
}

}  // namespace

bool is_old_worksheet_stream(std::span<const uint8_t> head) {
  if (head.size() < 8) return false;
  const uint16_t id = load_u16(head, 0);
  const uint16_t length = load_u16(head, 2);
  if (!version_of(id) || length < 4 || length > 16) return false;
  switch (load_u16(head, 6)) {
    case record::kSubstreamWorksheet:
    case record::kSubstreamChart:
    case record::kSubstreamMacroSheet:
    case record::kSubstreamWorkspace:
      return true;
    default:
      return false;
  }
}

Result<WorkbookGlobals, std::string> read_old_worksheet_globals(std::span<const uint8_t> stream) {
  RecordCursor cursor(stream, 0);
  auto bof = cursor.next();
  if (!bof || !version_of(bof->id) || bof->data.size() < 4) {
    return fail(std::string("not an Excel 2.x to 4.0 worksheet: no BOF record at its start"));
  }
  const uint16_t substream = load_u16(bof->data, 2);
  if (substream == record::kSubstreamWorkspace) {
    return fail(std::string(
        "Excel 4.0 workbooks of several sheets (BIFF4W) are not supported; "
        "save each sheet on its own or as a later .xls"));
  }
  WorkbookGlobals globals;
  globals.version = *version_of(bof->id);
  globals.code_page = 1252;
  SheetMeta sheet;
  sheet.name = "Sheet1";
  sheet.type = type_of(substream);
  sheet.offset = 0;
  globals.sheets.push_back(std::move(sheet));
  globals.shared_strings = std::make_shared<const std::vector<std::string>>();

  std::vector<std::span<const uint8_t>> raw_codes;
  while (auto rec = cursor.next()) {
    const std::span<const uint8_t> d = rec->data;
    if (rec->id == record::kEof || record::is_bof(rec->id)) break;
    switch (rec->id) {
      case record::kFilePass:
        return fail(std::string("encrypted Excel 2.x to 4.0 worksheets are not supported"));
      case record::kCodePage:
        if (d.size() >= 2) globals.code_page = load_u16(d, 0);
        break;
      case record::kDateMode:
        if (d.size() >= 2) globals.date1904 = load_u16(d, 0) == 1;
        break;
      case record::kFormat2:  // BIFF2, BIFF3: the text alone
        raw_codes.push_back(short_byte_text(d, 0));
        break;
      case record::kFormat:  // BIFF4: two bytes Excel does not use, then the text
        raw_codes.push_back(short_byte_text(d, 2));
        break;
      case record::kXf2:
        // Font, a byte not used, then the format in the low 6 bits.
        globals.xf_formats.push_back(d.size() >= 3 ? d[2] & 0x3F : 0);
        break;
      case record::kXf3:
      case record::kXf4:
        globals.xf_formats.push_back(d.size() >= 2 ? d[1] : 0);
        break;
      default:
        break;
    }
  }
  const CodePageDecoder decoder(globals.code_page);
  for (size_t i = 0; i < raw_codes.size(); ++i) {
    std::string code;
    decoder.append(code, raw_codes[i]);
    globals.format_codes[static_cast<uint32_t>(i)] = std::move(code);
  }
  // A BIFF2 stream written without XF records gives each cell its format in
  // the cell's own attributes: the XFs are then the formats.
  if (globals.version == BiffVersion::Biff2 && globals.xf_formats.empty()) {
    globals.biff2_cell_formats = true;
    for (uint32_t i = 0; i < kBiff2XfSlots; ++i) globals.xf_formats.push_back(i);
  }
  return globals;
}

}  // namespace lumacel::xls
