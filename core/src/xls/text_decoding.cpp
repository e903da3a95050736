#include "xls/text_decoding.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

#include "util/utf8.h"

namespace lumacel::xls {
namespace {

constexpr uint32_t kReplacement = 0xFFFD;

bool is_double_byte(uint16_t code_page) {
  return code_page == 932 || code_page == 936 || code_page == 949 || code_page == 950 ||
         code_page == 1361;
}

// Owns one iconv descriptor.
class Converter {
 public:
  explicit Converter(const std::string& from)
      : cd_(iconv_open("UTF-8", from.c_str())) {}
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts bytes; each byte iconv cannot take becomes U+FFFD and is
  // stepped over.
  void append(std::string& out, std::span<const uint8_t> bytes) {
    std::vector<char> in(bytes.begin(), bytes.end());
    char buffer[256];
    char* in_at = in.data();
    size_t in_left = in.size();
    while (in_left > 0) {
      char* out_at = buffer;
      size_t out_left = sizeof buffer;
      const size_t done = iconv(cd_, &in_at, &in_left, &out_at, &out_left);
      out.append(buffer, static_cast<size_t>(out_at - buffer));
      if (done != static_cast<size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      // An invalid or cut-short sequence: replace one byte and go on.
      append_code_point(out, kReplacement);
      ++in_at;
      --in_left;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
  }

 private:
  iconv_t cd_;
};

}  // namespace

void append_utf16(std::string& out, std::u16string_view units) {
  for (size_t i = 0; i < units.size(); ++i) {
    const uint32_t unit = units[i];
    if (unit < 0x80) {
      out.push_back(static_cast<char>(unit));
    } else if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      const uint32_t low = units[i + 1];
      append_code_point(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      append_code_point(out, kReplacement);
    } else {
      append_code_point(out, unit);
    }
  }
}

void append_latin1(std::string& out, std::span<const uint8_t> bytes) {
  for (uint8_t byte : bytes) {
    if (byte < 0x80) {
      out.push_back(static_cast<char>(byte));
    } else {
      append_code_point(out, byte);
    }
  }
}

std::string_view code_page_charset(uint16_t code_page) {
  switch (code_page) {
    case 367: return "ASCII";
    case 437: return "CP437";
    case 737: return "CP737";
    case 775: return "CP775";
    case 850: return "CP850";
    case 852: return "CP852";
    case 855: return "CP855";
    case 857: return "CP857";
    case 858: return "CP858";
    case 860: return "CP860";
    case 861: return "CP861";
    case 862: return "CP862";
    case 863: return "CP863";
    case 864: return "CP864";
    case 865: return "CP865";
    case 866: return "CP866";
    case 869: return "CP869";
    case 874: return "CP874";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case 1361: return "CP1361";
    case 10000: return "MACINTOSH";
    case 10006: return "MAC-GREEK";
    case 10007: return "MAC-CYRILLIC";
    case 10029: return "MAC-CENTRALEUROPE";
    case 10079: return "MAC-IS";
    case 10081: return "MAC-TURKISH";
    case 32768: return "MACINTOSH";  // the Macintosh Roman of Excel for Mac
    case 32769: return "CP1252";
    default: return {};
  }
}

CodePageDecoder::CodePageDecoder(uint16_t code_page) {
  std::string_view known = code_page_charset(code_page);
  charset_ = known.empty() ? "CP1252" : std::string(known);
  double_byte_ = is_double_byte(code_page);
  if (double_byte_) {
    if (Converter(charset_).ok()) return;
    charset_ = "CP1252";
    double_byte_ = false;
  }
  Converter converter(charset_);
  for (size_t byte = 0; byte < table_.size(); ++byte) {
    const uint8_t one[1] = {static_cast<uint8_t>(byte)};
    if (byte < 0x80 || !converter.ok()) {
      // ASCII is ASCII in every code page taken here; without iconv the
      // upper half reads as Latin-1.
      append_latin1(table_[byte], one);
    } else {
      converter.append(table_[byte], one);
    }
  }
}

void CodePageDecoder::append(std::string& out, std::span<const uint8_t> bytes) const {
  if (double_byte_) {
    Converter converter(charset_);
    converter.append(out, bytes);
    return;
  }
  for (uint8_t byte : bytes) out += table_[byte];
}

}  // namespace lumacel::xls
