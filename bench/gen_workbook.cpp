// Writes a deterministic .xlsx workbook of ROWS x COLS cells for benchmarks:
//   gen_workbook OUT.xlsx ROWS COLS [--sheets N] [--xlsb] [--shape a|b|c|d|e]
//                [--shared-strings]
// With --shared-strings the inline-string column of the mix (shape d) is
// written as shared strings instead, the way the spreadsheet application
// writes every text.
// With --xlsb the same cells are written as a binary workbook (.xlsb): the
// workbook, style, shared-string and worksheet parts are records instead of
// XML, numbers in their compact RK form where the spreadsheet application
// would use it.
// The sheet mixes what real workbooks hold: integers, styled dates, decimals
// with a thousands format, shared strings (a few repeated ones and many
// distinct ones), inline strings, booleans, and formulas with and without a
// cached value. Parts are deflated with zlib at its default level, as the
// spreadsheet application does; the same arguments always give the same file.
//
// --shape picks how the cells are written, since real workbooks differ:
//   a  half the columns inline strings, two of them unique per row (how
//      streaming writers and many exporters write)
//   b  the same cells as a, the texts as shared strings (how the spreadsheet
//      application writes)
//   c  numbers only, some with a date or #,##0.00 style
//   d  the mix above (the default; the only shape --xlsb writes)
//   e  full-precision doubles in every column, each written to its last
//      digit with t="n" (how Python's exporters write a table of floats)
#include <zlib.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A ZIP writer that streams each entry through deflate straight to the file,
// so the generator never holds a whole sheet in memory.
class ZipOut {
 public:
  explicit ZipOut(const char* path) : file_(std::fopen(path, "wb")) {
    if (file_ == nullptr) {
      std::perror(path);
      std::exit(2);
    }
  }
  ~ZipOut() {
    if (file_ != nullptr) std::fclose(file_);
  }

  void begin(std::string_view name) {
    Entry entry{std::string(name), offset_, 0, 0, 0};
    // Local header with a data descriptor: sizes and CRC follow the data.
    std::string header;
    put32(header, 0x04034b50);
    put16(header, 20);
    put16(header, 0x0008);
    put16(header, 8);
    put16(header, 0);
    put16(header, 0x21);
    put32(header, 0);
    put32(header, 0);
    put32(header, 0);
    put16(header, static_cast<uint16_t>(name.size()));
    put16(header, 0);
    header.append(name);
    raw(header);
    entries_.push_back(entry);
    std::memset(&stream_, 0, sizeof(stream_));
    deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  }

  void write(std::string_view data) {
    Entry& entry = entries_.back();
    entry.crc = static_cast<uint32_t>(
        crc32(entry.crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    entry.size += data.size();
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream_.avail_in = static_cast<uInt>(data.size());
    pump(Z_NO_FLUSH);
  }

  void end() {
    stream_.next_in = nullptr;
    stream_.avail_in = 0;
    pump(Z_FINISH);
    deflateEnd(&stream_);
    Entry& entry = entries_.back();
    std::string descriptor;
    put32(descriptor, 0x08074b50);
    put32(descriptor, entry.crc);
    put32(descriptor, static_cast<uint32_t>(entry.compressed));
    put32(descriptor, static_cast<uint32_t>(entry.size));
    raw(descriptor);
    if (entry.size > 0xFFFFFFFFull || offset_ > 0xFFFFFFFFull) {
      std::fprintf(stderr, "workbook too large for this generator (no ZIP64)\n");
      std::exit(2);
    }
  }

  void finish() {
    const uint64_t directory_offset = offset_;
    std::string dir;
    for (const Entry& e : entries_) {
      put32(dir, 0x02014b50);
      put16(dir, 20);
      put16(dir, 20);
      put16(dir, 0x0008);
      put16(dir, 8);
      put16(dir, 0);
      put16(dir, 0x21);
      put32(dir, e.crc);
      put32(dir, static_cast<uint32_t>(e.compressed));
      put32(dir, static_cast<uint32_t>(e.size));
      put16(dir, static_cast<uint16_t>(e.name.size()));
      put16(dir, 0);
      put16(dir, 0);
      put16(dir, 0);
      put16(dir, 0);
      put32(dir, 0);
      put32(dir, static_cast<uint32_t>(e.offset));
      dir.append(e.name);
    }
    raw(dir);
    std::string end;
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, static_cast<uint16_t>(entries_.size()));
    put16(end, static_cast<uint16_t>(entries_.size()));
    put32(end, static_cast<uint32_t>(dir.size()));
    put32(end, static_cast<uint32_t>(directory_offset));
    put16(end, 0);
    raw(end);
  }

  void add(std::string_view name, std::string_view data) {
    begin(name);
    write(data);
    end();
  }

 private:
  struct Entry {
    std::string name;
    uint64_t offset;
    uint64_t size;
    uint64_t compressed;
    uint32_t crc;
  };

  static void put16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
  }
  static void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }

  void raw(std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
    offset_ += bytes.size();
  }

  void pump(int flush) {
    unsigned char out[1 << 16];
    do {
      stream_.next_out = out;
      stream_.avail_out = sizeof(out);
      deflate(&stream_, flush);
      const size_t produced = sizeof(out) - stream_.avail_out;
      raw(std::string_view(reinterpret_cast<char*>(out), produced));
      entries_.back().compressed += produced;
    } while (stream_.avail_out == 0);
  }

  std::FILE* file_;
  uint64_t offset_ = 0;
  std::vector<Entry> entries_;
  z_stream stream_{};
};

// Deterministic pseudo-random numbers (SplitMix64).
class Random {
 public:
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint64_t below(uint64_t n) { return next() % n; }

 private:
  uint64_t state_ = 42;
};

std::string column_name(uint32_t col) {
  std::string name;
  for (uint32_t n = col + 1; n > 0; n = (n - 1) / 26) {
    name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
  }
  return name;
}

constexpr uint32_t kRepeatedStrings = 1000;
// The "Note N" texts of column E: inline strings, or with --shared-strings
// (as the spreadsheet application itself writes every text) shared strings
// kRepeatedStrings to kRepeatedStrings + kNoteStrings - 1, the one-per-row
// strings following them.
constexpr uint32_t kNoteStrings = 500;

enum class Shape { kInline, kShared, kNumbers, kMix, kDoubles };

// The texts every shape draws from: a shared-string index below
// kRepeatedStrings is one of the repeated texts, the others are one per use.
std::string shared_text(uint32_t index) {
  if (index < kRepeatedStrings) return "Region " + std::to_string(index);
  return "Item " + std::to_string(index - kRepeatedStrings) + " of the catalogue";
}

void append_number(std::string& out, double value) {
  char buffer[32];
  const int n = std::snprintf(buffer, sizeof(buffer), "%.15g", value);
  out.append(buffer, static_cast<size_t>(n));
}

// Styles: 0 General, 1 date (id 14), 2 #,##0.00 (id 4), 3 a custom date-time.
constexpr std::string_view kStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd hh:mm\"/></numFmts>"
    "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
    "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
    "<borders count=\"1\"><border/></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"4\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"14\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"4\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
    "</cellXfs></styleSheet>";

// One cell of the mix; column c of row r. Shared strings below
// kRepeatedStrings repeat; the others are one per row.
void append_cell(std::string& out, Random& rnd, uint32_t row, uint32_t col, const std::string& ref,
                 uint32_t& distinct_string, bool shared_notes) {
  const uint32_t distinct_first = kRepeatedStrings + (shared_notes ? kNoteStrings : 0);
  switch (col % 10) {
    case 0:
      out += "<c r=\"" + ref + "\"><v>";
      append_number(out, row + 1);
      out += "</v></c>";
      break;
    case 1:
      out += "<c r=\"" + ref + "\" s=\"1\"><v>";
      append_number(out, 36526 + static_cast<double>(rnd.below(9000)));
      out += "</v></c>";
      break;
    case 2:
      out += "<c r=\"" + ref + "\" t=\"s\"><v>";
      append_number(out, static_cast<double>(rnd.below(kRepeatedStrings)));
      out += "</v></c>";
      break;
    case 3:
      out += "<c r=\"" + ref + "\" s=\"2\"><v>";
      append_number(out, static_cast<double>(rnd.below(100000000)) / 100.0);
      out += "</v></c>";
      break;
    case 4:
      if (shared_notes) {
        out += "<c r=\"" + ref + "\" t=\"s\"><v>";
        append_number(out, kRepeatedStrings + static_cast<double>(rnd.below(kNoteStrings)));
        out += "</v></c>";
        break;
      }
      out += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>Note ";
      append_number(out, static_cast<double>(rnd.below(kNoteStrings)));
      out += "</t></is></c>";
      break;
    case 5:
      out += "<c r=\"" + ref + "\" t=\"b\"><v>";
      out += rnd.below(2) ? "1" : "0";
      out += "</v></c>";
      break;
    case 6:
      out += "<c r=\"" + ref + "\"><f>D" + std::to_string(row + 1) + "*2</f><v>";
      append_number(out, static_cast<double>(rnd.below(1000000)) / 50.0);
      out += "</v></c>";
      break;
    case 7:
      out += "<c r=\"" + ref + "\"><f>A" + std::to_string(row + 1) + "+1</f></c>";
      break;
    case 8:
      out += "<c r=\"" + ref + "\" s=\"3\"><v>";
      append_number(out, 40000.0 + static_cast<double>(rnd.below(100000000)) / 86400.0);
      out += "</v></c>";
      break;
    default:
      out += "<c r=\"" + ref + "\" t=\"s\"><v>";
      append_number(out, distinct_first + static_cast<double>(distinct_string++));
      out += "</v></c>";
      break;
  }
}

// Shapes a and b: even columns numbers, odd columns texts; columns 1 and 3
// (of every ten) are unique per row, the others repeat. Shape c: numbers in
// every column, a quarter with a date style and a quarter with #,##0.00.
void append_shaped_cell(std::string& out, Shape shape, Random& rnd, uint32_t col,
                        const std::string& ref, uint32_t& distinct_string) {
  const uint32_t kind = col % 10;
  if (shape == Shape::kDoubles) {
    // Uniform in [0, 1000), in the shortest text that reads back exactly:
    // mostly sixteen or seventeen significant digits.
    const double value = static_cast<double>(rnd.next() >> 11) * 0x1p-53 * 1000.0;
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    out += "<c r=\"" + ref + "\" t=\"n\"><v>";
    out.append(digits, written.ptr);
    out += "</v></c>";
    return;
  }
  if (shape == Shape::kNumbers || kind % 2 == 0) {
    switch (kind % 4) {
      case 1:
        out += "<c r=\"" + ref + "\" s=\"1\"><v>";
        append_number(out, 36526 + static_cast<double>(rnd.below(9000)));
        break;
      case 3:
        out += "<c r=\"" + ref + "\" s=\"2\"><v>";
        append_number(out, static_cast<double>(rnd.below(100000000)) / 100.0);
        break;
      case 2:
        out += "<c r=\"" + ref + "\"><v>";
        append_number(out, static_cast<double>(rnd.below(10000000)) / 1000.0);
        break;
      default:
        out += "<c r=\"" + ref + "\"><v>";
        append_number(out, static_cast<double>(rnd.below(1000000)));
        break;
    }
    out += "</v></c>";
    return;
  }
  const uint32_t index = (kind == 1 || kind == 3)
                             ? kRepeatedStrings + distinct_string++
                             : static_cast<uint32_t>(rnd.below(kRepeatedStrings));
  if (shape == Shape::kShared) {
    out += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(index) + "</v></c>";
  } else {
    out += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + shared_text(index) + "</t></is></c>";
  }
}

void write_sheet(ZipOut& zip, const std::string& part, uint32_t rows, uint32_t cols,
                 Shape shape, uint32_t& distinct_string, bool shared_notes) {
  Random rnd;
  std::vector<std::string> names;
  for (uint32_t c = 0; c < cols; ++c) names.push_back(column_name(c));
  zip.begin(part);
  zip.write(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
      "<dimension ref=\"A1:" + names.back() + std::to_string(rows) + "\"/>"
      "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
      "<sheetFormatPr defaultRowHeight=\"15\"/>"
      "<cols><col min=\"1\" max=\"1\" width=\"10.7109375\" customWidth=\"1\"/>"
      "<col min=\"2\" max=\"2\" width=\"12.5\" customWidth=\"1\"/></cols><sheetData>");
  std::string chunk;
  for (uint32_t r = 0; r < rows; ++r) {
    const std::string row_number = std::to_string(r + 1);
    chunk += "<row r=\"" + row_number + "\" spans=\"1:" + std::to_string(cols) + "\">";
    for (uint32_t c = 0; c < cols; ++c) {
      if (shape == Shape::kMix) {
        append_cell(chunk, rnd, r, c, names[c] + row_number, distinct_string, shared_notes);
      } else {
        append_shaped_cell(chunk, shape, rnd, c, names[c] + row_number, distinct_string);
      }
    }
    chunk += "</row>";
    if (chunk.size() > (1 << 20)) {
      zip.write(chunk);
      chunk.clear();
    }
  }
  chunk += "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
           "header=\"0.3\" footer=\"0.3\"/></worksheet>";
  zip.write(chunk);
  zip.end();
}

// ---- The binary form (.xlsb) ----

// Record framing: type and size as 7-bit groups, low first.
void put_varint(std::string& out, uint32_t value) {
  do {
    uint8_t byte = value & 0x7F;
    value >>= 7;
    if (value != 0) byte |= 0x80;
    out.push_back(static_cast<char>(byte));
  } while (value != 0);
}

void put_u16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

void put_u32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void put_f64(std::string& out, double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  put_u32(out, static_cast<uint32_t>(bits));
  put_u32(out, static_cast<uint32_t>(bits >> 32));
}

// A wide string of ASCII text.
void put_wide(std::string& out, std::string_view ascii) {
  put_u32(out, static_cast<uint32_t>(ascii.size()));
  for (const char c : ascii) put_u16(out, static_cast<uint8_t>(c));
}

void put_record(std::string& out, uint16_t type, std::string_view data) {
  put_varint(out, type);
  put_varint(out, static_cast<uint32_t>(data.size()));
  out.append(data);
}

// A number cell in the form the spreadsheet application picks: RK when the
// value (or 100 times it) is an integer that fits 30 bits, else a double.
void put_number_cell(std::string& out, std::string& data, uint32_t col, uint32_t style,
                     double value) {
  data.clear();
  put_u32(data, col);
  put_u32(data, style);
  for (const bool x100 : {false, true}) {
    const double scaled = x100 ? value * 100 : value;
    if (scaled == static_cast<double>(static_cast<int64_t>(scaled)) &&
        scaled >= -(1 << 29) && scaled < (1 << 29) && (!x100 || scaled / 100 == value)) {
      const auto integer = static_cast<uint32_t>(static_cast<int32_t>(scaled));
      put_u32(data, (integer << 2) | 2u | (x100 ? 1u : 0u));
      put_record(out, 2, data);
      return;
    }
  }
  put_f64(data, value);
  put_record(out, 5, data);
}

// The cell of append_cell in binary form, drawing the same random numbers.
void put_binary_cell(std::string& out, std::string& data, Random& rnd, uint32_t row, uint32_t col,
                     uint32_t& distinct_string) {
  const auto start = [&](uint32_t style) {
    data.clear();
    put_u32(data, col);
    put_u32(data, style);
  };
  // A formula "<ref column><row>" followed by an operator on a constant.
  const auto put_formula = [&](uint16_t ref_col, uint8_t constant, uint8_t op) {
    put_u16(data, 0);       // flags
    put_u32(data, 11);      // formula length
    data.push_back(0x24);   // cell reference
    put_u32(data, row);
    put_u16(data, static_cast<uint16_t>(ref_col | 0xC000));
    data.push_back(0x1E);   // integer
    put_u16(data, constant);
    data.push_back(static_cast<char>(op));
    put_u32(data, 0);       // no extra data
  };
  switch (col % 10) {
    case 0:
      put_number_cell(out, data, col, 0, row + 1);
      break;
    case 1:
      put_number_cell(out, data, col, 1, 36526 + static_cast<double>(rnd.below(9000)));
      break;
    case 2:
      start(0);
      put_u32(data, static_cast<uint32_t>(rnd.below(kRepeatedStrings)));
      put_record(out, 7, data);
      break;
    case 3:
      put_number_cell(out, data, col, 2, static_cast<double>(rnd.below(100000000)) / 100.0);
      break;
    case 4:
      start(0);
      put_wide(data, "Note " + std::to_string(rnd.below(500)));
      put_record(out, 6, data);
      break;
    case 5:
      start(0);
      data.push_back(rnd.below(2) ? 1 : 0);
      put_record(out, 4, data);
      break;
    case 6:
      start(0);
      put_f64(data, static_cast<double>(rnd.below(1000000)) / 50.0);
      put_formula(3, 2, 0x05);  // D*2
      put_record(out, 9, data);
      break;
    case 7:
      // Binary formula cells always carry their last result.
      start(0);
      put_f64(data, row + 2);
      put_formula(0, 1, 0x03);  // A+1
      put_record(out, 9, data);
      break;
    case 8:
      start(3);
      put_f64(data, 40000.0 + static_cast<double>(rnd.below(100000000)) / 86400.0);
      put_record(out, 5, data);
      break;
    default:
      start(0);
      put_u32(data, kRepeatedStrings + distinct_string++);
      put_record(out, 7, data);
      break;
  }
}

void write_binary_sheet(ZipOut& zip, const std::string& part, uint32_t rows, uint32_t cols,
                        uint32_t& distinct_string) {
  Random rnd;
  zip.begin(part);
  std::string out, data;
  put_record(out, 129, "");  // begin sheet
  data.clear();
  put_u32(data, 0);
  put_u32(data, rows - 1);
  put_u32(data, 0);
  put_u32(data, cols - 1);
  put_record(out, 148, data);  // dimension
  put_record(out, 390, "");    // begin column information
  for (const auto& [col, width] : {std::pair<uint32_t, uint32_t>{0, 2742}, {1, 3200}}) {
    data.clear();
    put_u32(data, col);
    put_u32(data, col);
    put_u32(data, width);
    put_u32(data, 0);
    put_u16(data, 2);  // custom width
    put_record(out, 60, data);
  }
  put_record(out, 391, "");
  put_record(out, 145, "");  // begin sheet data
  for (uint32_t r = 0; r < rows; ++r) {
    data.clear();
    put_u32(data, r);
    put_u32(data, 0);
    put_u16(data, 300);
    data.append(3, '\0');
    put_u32(data, 1);  // one column span
    put_u32(data, 0);
    put_u32(data, cols - 1);
    put_record(out, 0, data);
    for (uint32_t c = 0; c < cols; ++c) put_binary_cell(out, data, rnd, r, c, distinct_string);
    if (out.size() > (1 << 20)) {
      zip.write(out);
      out.clear();
    }
  }
  put_record(out, 146, "");  // end sheet data
  put_record(out, 130, "");  // end sheet
  zip.write(out);
  zip.end();
}

void write_binary_workbook(ZipOut& zip, uint32_t rows, uint32_t cols, uint32_t sheets) {
  const std::string ms = "application/vnd.ms-excel.";
  std::string types =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"bin\" ContentType=\"" + ms + "sheet.binary.macroEnabled.main\"/>"
      "<Default Extension=\"rels\" "
      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/styles.bin\" ContentType=\"" + ms + "styles\"/>"
      "<Override PartName=\"/xl/sharedStrings.bin\" ContentType=\"" + ms + "sharedStrings\"/>";
  for (uint32_t s = 1; s <= sheets; ++s) {
    types += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(s) +
             ".bin\" ContentType=\"" + ms + "worksheet\"/>";
  }
  zip.add("[Content_Types].xml", types + "</Types>");
  zip.add("_rels/.rels",
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
          "relationships/officeDocument\" Target=\"xl/workbook.bin\"/></Relationships>");

  std::string workbook, data;
  put_record(workbook, 131, "");  // begin book
  data.clear();
  put_u32(data, 0);
  put_u32(data, 0);
  put_wide(data, "");
  put_record(workbook, 153, data);  // properties: 1900 date system
  put_record(workbook, 135, "");    // begin views
  data.clear();
  for (const uint32_t v : {0u, 0u, 20000u, 12000u, 600u, 0u, 0u}) put_u32(data, v);
  data.push_back(0x78);
  put_record(workbook, 158, data);  // the view; active tab 0
  put_record(workbook, 136, "");
  put_record(workbook, 143, "");  // begin sheets
  std::string rels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  const std::string rel_base =
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  for (uint32_t s = 1; s <= sheets; ++s) {
    const std::string n = std::to_string(s);
    data.clear();
    put_u32(data, 0);
    put_u32(data, s);
    put_wide(data, "rId" + n);
    put_wide(data, "Sheet" + n);
    put_record(workbook, 156, data);
    rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + rel_base +
            "worksheet\" Target=\"worksheets/sheet" + n + ".bin\"/>";
  }
  put_record(workbook, 144, "");
  put_record(workbook, 132, "");  // end book
  rels += "<Relationship Id=\"rIdS\" Type=\"" + rel_base + "styles\" Target=\"styles.bin\"/>";
  rels += "<Relationship Id=\"rIdT\" Type=\"" + rel_base +
          "sharedStrings\" Target=\"sharedStrings.bin\"/></Relationships>";
  zip.add("xl/workbook.bin", workbook);
  zip.add("xl/_rels/workbook.bin.rels", rels);

  // Styles: 0 General, 1 date (id 14), 2 #,##0.00 (id 4), 3 a custom date-time.
  std::string styles;
  put_record(styles, 278, "");  // begin style sheet
  data.clear();
  put_u32(data, 1);
  put_record(styles, 615, data);  // begin formats
  data.clear();
  put_u16(data, 164);
  put_wide(data, "yyyy-mm-dd hh:mm");
  put_record(styles, 44, data);
  put_record(styles, 616, "");
  const auto put_xf = [&](uint16_t parent, uint16_t format) {
    data.clear();
    put_u16(data, parent);
    put_u16(data, format);
    data.append(12, '\0');
    put_record(styles, 47, data);
  };
  put_record(styles, 626, std::string("\x01\0\0\0", 4));  // cell style formats
  put_xf(0xFFFF, 0);
  put_record(styles, 627, "");
  put_record(styles, 617, std::string("\x04\0\0\0", 4));  // cell formats
  for (const uint16_t format : {0, 14, 4, 164}) put_xf(0, format);
  put_record(styles, 618, "");
  put_record(styles, 279, "");
  zip.add("xl/styles.bin", styles);

  uint32_t distinct_strings = 0;
  for (uint32_t s = 1; s <= sheets; ++s) {
    write_binary_sheet(zip, "xl/worksheets/sheet" + std::to_string(s) + ".bin", rows, cols,
                       distinct_strings);
  }

  zip.begin("xl/sharedStrings.bin");
  const uint32_t total = kRepeatedStrings + distinct_strings;
  std::string chunk;
  data.clear();
  put_u32(data, total);
  put_u32(data, total);
  put_record(chunk, 159, data);
  for (uint32_t i = 0; i < total; ++i) {
    data.assign(1, '\0');
    put_wide(data, i < kRepeatedStrings
                       ? "Region " + std::to_string(i)
                       : "Item " + std::to_string(i - kRepeatedStrings) + " of the catalogue");
    put_record(chunk, 19, data);
    if (chunk.size() > (1 << 20)) {
      zip.write(chunk);
      chunk.clear();
    }
  }
  put_record(chunk, 160, "");
  zip.write(chunk);
  zip.end();
  zip.finish();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: gen_workbook OUT.xlsx ROWS COLS [--sheets N] [--xlsb] [--shape a|b|c|d|e] "
                 "[--shared-strings]\n");
    return 2;
  }
  const uint32_t rows = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
  const uint32_t cols = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
  uint32_t sheets = 1;
  bool binary = false;
  bool shared_notes = false;
  Shape shape = Shape::kMix;
  for (int i = 4; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--sheets" && i + 1 < argc) {
      sheets = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (std::string_view(argv[i]) == "--xlsb") {
      binary = true;
    } else if (std::string_view(argv[i]) == "--shared-strings") {
      shared_notes = true;
    } else if (std::string_view(argv[i]) == "--shape" && i + 1 < argc) {
      const std::string_view name = argv[++i];
      if (name == "a") {
        shape = Shape::kInline;
      } else if (name == "b") {
        shape = Shape::kShared;
      } else if (name == "c") {
        shape = Shape::kNumbers;
      } else if (name == "d") {
        shape = Shape::kMix;
      } else if (name == "e") {
        shape = Shape::kDoubles;
      } else {
        std::fprintf(stderr, "unknown shape %s (a, b, c, d or e)\n", argv[i]);
        return 2;
      }
    }
  }
  if (binary && shared_notes) {
    std::fprintf(stderr, "--shared-strings applies to .xlsx only\n");
    return 2;
  }
  if (shared_notes && shape != Shape::kMix) {
    std::fprintf(stderr, "--shared-strings applies to the mix (shape d) only\n");
    return 2;
  }
  if (rows == 0 || cols == 0 || cols > 16384 || sheets == 0) {
    std::fprintf(stderr, "rows and cols must be positive (cols at most 16384)\n");
    return 2;
  }

  ZipOut zip(argv[1]);
  if (binary && shape != Shape::kMix) {
    std::fprintf(stderr, "--xlsb writes the mix (shape d) only\n");
    return 2;
  }
  if (binary) {
    write_binary_workbook(zip, rows, cols, sheets);
    return 0;
  }
  // Other readers (the peers of bench/peers.sh) find the workbook and its
  // parts by their content types, so every part gets its override.
  const std::string ml = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
  std::string types =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + ml + "sheet.main+xml\"/>"
      "<Override PartName=\"/xl/styles.xml\" ContentType=\"" + ml + "styles+xml\"/>"
      "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"" + ml + "sharedStrings+xml\"/>";
  for (uint32_t s = 1; s <= sheets; ++s) {
    types += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(s) +
             ".xml\" ContentType=\"" + ml + "worksheet+xml\"/>";
  }
  zip.add("[Content_Types].xml", types + "</Types>");
  zip.add("_rels/.rels",
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
          "relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");

  std::string workbook =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
      "<bookViews><workbookView activeTab=\"0\"/></bookViews><sheets>";
  std::string rels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  const std::string rel_base = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  for (uint32_t s = 1; s <= sheets; ++s) {
    const std::string n = std::to_string(s);
    workbook += "<sheet name=\"Sheet" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + rel_base +
            "worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
  }
  workbook += "</sheets></workbook>";
  rels += "<Relationship Id=\"rIdS\" Type=\"" + rel_base + "styles\" Target=\"styles.xml\"/>";
  rels += "<Relationship Id=\"rIdT\" Type=\"" + rel_base +
          "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
  zip.add("xl/workbook.xml", workbook);
  zip.add("xl/_rels/workbook.xml.rels", rels);
  zip.add("xl/styles.xml", kStyles);

  uint32_t distinct_strings = 0;
  for (uint32_t s = 1; s <= sheets; ++s) {
    write_sheet(zip, "xl/worksheets/sheet" + std::to_string(s) + ".xml", rows, cols, shape,
                distinct_strings, shared_notes);
  }

  zip.begin("xl/sharedStrings.xml");
  // Shapes a, c and e reference no shared string; their table holds the
  // repeated texts only, as an exporter's would be small or absent.
  const uint32_t notes = shared_notes ? kNoteStrings : 0;
  const uint32_t total =
      kRepeatedStrings + notes +
      (shape == Shape::kInline || shape == Shape::kNumbers || shape == Shape::kDoubles
           ? 0
           : distinct_strings);
  zip.write("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" +
            std::to_string(total) + "\" uniqueCount=\"" + std::to_string(total) + "\">");
  std::string chunk;
  for (uint32_t i = 0; i < total; ++i) {
    if (i >= kRepeatedStrings && i < kRepeatedStrings + notes) {
      chunk += "<si><t>Note " + std::to_string(i - kRepeatedStrings) + "</t></si>";
    } else {
      chunk += "<si><t>" + shared_text(i < kRepeatedStrings ? i : i - notes) + "</t></si>";
    }
    if (chunk.size() > (1 << 20)) {
      zip.write(chunk);
      chunk.clear();
    }
  }
  chunk += "</sst>";
  zip.write(chunk);
  zip.end();
  zip.finish();
  return 0;
}
