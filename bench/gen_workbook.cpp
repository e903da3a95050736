// Writes a deterministic .xlsx workbook of ROWS x COLS cells for benchmarks:
//   gen_workbook OUT.xlsx ROWS COLS [--sheets N]
// The sheet mixes what real workbooks hold: integers, styled dates, decimals
// with a thousands format, shared strings (a few repeated ones and many
// distinct ones), inline strings, booleans, and formulas with and without a
// cached value. Parts are deflated with zlib at its default level, as the
// spreadsheet application does; the same arguments always give the same file.
#include <zlib.h>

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
                 uint32_t& distinct_string) {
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
      out += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>Note ";
      append_number(out, static_cast<double>(rnd.below(500)));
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
      append_number(out, kRepeatedStrings + static_cast<double>(distinct_string++));
      out += "</v></c>";
      break;
  }
}

void write_sheet(ZipOut& zip, const std::string& part, uint32_t rows, uint32_t cols,
                 uint32_t& distinct_string) {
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
      append_cell(chunk, rnd, r, c, names[c] + row_number, distinct_string);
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: gen_workbook OUT.xlsx ROWS COLS [--sheets N]\n");
    return 2;
  }
  const uint32_t rows = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
  const uint32_t cols = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
  uint32_t sheets = 1;
  if (argc >= 6 && std::string_view(argv[4]) == "--sheets") {
    sheets = static_cast<uint32_t>(std::strtoul(argv[5], nullptr, 10));
  }
  if (rows == 0 || cols == 0 || cols > 16384 || sheets == 0) {
    std::fprintf(stderr, "rows and cols must be positive (cols at most 16384)\n");
    return 2;
  }

  ZipOut zip(argv[1]);
  zip.add("[Content_Types].xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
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
    write_sheet(zip, "xl/worksheets/sheet" + std::to_string(s) + ".xml", rows, cols,
                distinct_strings);
  }

  zip.begin("xl/sharedStrings.xml");
  const uint32_t total = kRepeatedStrings + distinct_strings;
  zip.write("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" +
            std::to_string(total) + "\" uniqueCount=\"" + std::to_string(total) + "\">");
  std::string chunk;
  for (uint32_t i = 0; i < total; ++i) {
    if (i < kRepeatedStrings) {
      chunk += "<si><t>Region " + std::to_string(i) + "</t></si>";
    } else {
      chunk += "<si><t>Item " + std::to_string(i - kRepeatedStrings) + " of the catalogue</t></si>";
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
