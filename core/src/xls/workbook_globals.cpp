/*
 * Walks the records at the start of a workbook stream once and gathers what the sheets share into
 * a WorkbookGlobals. The BOF record settles the version first, because that decides how sheet
 * names, format codes and shared strings are decoded. Unicode text is decoded on the spot, while
 * byte strings are held as spans into the stream and decoded after the loop, when the code page is
 * known. A record too short for its fields is skipped or gets a default instead of failing the
 * read; only the opening BOF record can cause an error.
 */
#include "xls/workbook_globals.h"

#include <algorithm>
#include <map>

#include "util/little_endian.h"
#include "xls/piece_reader.h"
#include "xls/record_cursor.h"
#include "xls/record_ids.h"

namespace lumacel::xls {
namespace {


// Excel 95 text waits for the CODEPAGE record, which may come after it.
struct ByteText {
  // Points into the caller's stream, so it must be decoded before that buffer goes away.
  std::span<const uint8_t> bytes;
};

SheetVisibility visibility_of(uint8_t state) {
  // Only the low two bits count: 0x05 gives 1, Hidden, while 2 and 3 both give VeryHidden.
  switch (state & 0x03) {
    case 0: return SheetVisibility::Visible;
    case 1: return SheetVisibility::Hidden;
    default: return SheetVisibility::VeryHidden;
  }
}

SheetType type_of(uint8_t type) {
  switch (type) {
    case 0x00: return SheetType::Worksheet;
    case 0x01: return SheetType::MacroSheet;
    case 0x02: return SheetType::Chart;
    case 0x06: return SheetType::VbModule;
    default: return SheetType::Other;
  }
}

// A byte string with an 8-bit (or 16-bit when long_count) count at `at`;
// cut to the record's end when the count runs past it.
ByteText byte_text(std::span<const uint8_t> data, size_t at, bool long_count) {
  const size_t count_width = long_count ? 2 : 1;
  if (data.size() < at + count_width) return {};
  const size_t count = long_count ? load_u16(data, at) : data[at];
  const size_t start = at + count_width;
  // A count of 10 with 4 bytes left yields those 4 bytes, so subspan never reaches past the
  // record.
  return {data.subspan(start, std::min(count, data.size() - start))};
}

std::string unicode_text(std::span<const uint8_t> data, size_t at, bool long_count) {
  std::string text;
  if (data.size() < at) return text;
  PieceReader reader({data.subspan(at)});
  (void)read_unicode_string(reader, long_count, text);  // keep what was read
  return text;
}

// For BIFF8, meta.name is filled at once and raw_name stays empty; for BIFF5 it is the other way
// round until the loop has ended.
struct PendingSheet {
  SheetMeta meta;
  ByteText raw_name;
};

}  // namespace

std::vector<std::string> read_shared_strings(std::vector<std::span<const uint8_t>> pieces) {
  PieceReader reader(std::move(pieces));
  uint32_t total = 0;
  uint32_t unique = 0;
  std::vector<std::string> strings;
  if (!reader.read_u32(total) || !reader.read_u32(unique)) return strings;
  // Every string takes at least 3 bytes (count and option byte).
  strings.reserve(std::min<uint64_t>(unique, reader.remaining() / 3));
  // The declared count is an upper bound; the first string that fails to read ends the table, and
  // those before it keep their indices.
  while (strings.size() < unique) {
    std::string text;
    if (!read_unicode_string(reader, true, text)) break;
    strings.push_back(std::move(text));
  }
  return strings;
}

Result<WorkbookGlobals, std::string> read_globals(std::span<const uint8_t> stream,
                                                  bool book_stream, bool decrypted) {
  if (stream.size() >= 2) {
    const uint16_t first_id = load_u16(stream, 0);
    if (first_id != record::kBof) {
      return fail(std::string("workbook stream does not start with a BOF record"));
    }
  }
  RecordCursor cursor(stream, 0);
  auto bof = cursor.next();
  if (!bof) return fail(std::string("workbook stream is empty or cut short"));
  if (bof->data.size() < 4) return fail(std::string("BOF record is too short"));

  WorkbookGlobals globals;
  const uint16_t version = load_u16(bof->data, 0);
  if (version == record::kVersionBiff8) {
    globals.version = BiffVersion::Biff8;
  } else if (version == record::kVersionBiff5) {
    globals.version = BiffVersion::Biff5;
  } else {
    // Any other version number falls back on the stream's name.
    globals.version = book_stream ? BiffVersion::Biff5 : BiffVersion::Biff8;
  }
  const bool biff8 = globals.version == BiffVersion::Biff8;

  std::vector<PendingSheet> sheets;
  std::map<uint16_t, ByteText> raw_codes;
  std::vector<std::string> shared;

  while (auto rec = cursor.next()) {
    const std::span<const uint8_t> d = rec->data;
    // Sheet substreams follow in the same stream, so reading on would mix their records into the
    // globals.
    if (rec->id == record::kEof) break;
    switch (rec->id) {
      case record::kFilePass:
        // This break leaves only the switch, so the loop goes on to the next record.
        if (decrypted) break;
        globals.encrypted = true;
        return globals;
      case record::kCodePage:
        if (d.size() >= 2) globals.code_page = load_u16(d, 0);
        break;
      case record::kDateMode:
        if (d.size() >= 2) globals.date1904 = load_u16(d, 0) == 1;
        break;
      case record::kBoundSheet: {
        if (d.size() < 6) break;
        PendingSheet sheet;
        sheet.meta.offset = load_u32(d, 0);
        sheet.meta.visibility = visibility_of(d[4]);
        sheet.meta.type = type_of(d[5]);
        if (biff8) {
          sheet.meta.name = unicode_text(d, 6, false);
        } else {
          sheet.raw_name = byte_text(d, 6, false);
        }
        sheets.push_back(std::move(sheet));
        break;
      }
      case record::kFormat: {
        if (d.size() < 2) break;
        const uint16_t id = load_u16(d, 0);
        if (biff8) {
          globals.format_codes[id] = unicode_text(d, 2, true);
        } else {
          // A later FORMAT record with the same id replaces the earlier one.
          raw_codes[id] = byte_text(d, 2, false);
        }
        break;
      }
      case record::kXf:
        // The format id follows the font index, in both versions.
        globals.xf_formats.push_back(d.size() >= 4 ? load_u16(d, 2) : 0);
        globals.xfs.push_back(xf_bytes(d));
        break;
      case record::kFont:
        globals.fonts.push_back(read_font_record(d));
        break;
      case record::kPalette:
        read_palette(d, globals.palette);
        break;
      case record::kSst:
        if (biff8) shared = read_shared_strings(cursor.take_continues(*rec));
        break;
      default:
        break;
    }
  }

  const CodePageDecoder decoder(globals.code_page);
  for (PendingSheet& sheet : sheets) {
    if (!biff8) decoder.append(sheet.meta.name, sheet.raw_name.bytes);
    globals.sheets.push_back(std::move(sheet.meta));
  }
  // Empty for BIFF8, whose codes are already in format_codes.
  for (const auto& [id, raw] : raw_codes) {
    std::string code;
    decoder.append(code, raw.bytes);
    globals.format_codes[id] = std::move(code);
  }
  globals.shared_strings = std::make_shared<const std::vector<std::string>>(std::move(shared));
  return globals;
}

}  // namespace lumacel::xls
