// Format detection by content: signatures, short files, NASCA wrappers,
// compound files with and without an encrypted package, I/O errors.
#include "detect/detect_format.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/cfb_writer.h"
#include "support/temp_file.h"

namespace lumacel::testing {
namespace {

std::string compound_with(const std::vector<CfbStream>& streams) {
  return write_cfb(streams).bytes;
}

struct Case {
  const char* what;
  std::string bytes;
  FormatKind kind;
};

TEST(DetectFormat, ClassifiesByContent) {
  std::string damaged = compound_with({{"Workbook", "x"}});
  damaged[26] = 9;  // unknown version
  CfbImage encrypted_storage = write_cfb({{"EncryptionInfo", "i"}, {"EncryptedPackage", "p"}});
  encrypted_storage.bytes.at(encrypted_storage.entry_offset(2) + kEntryType) = 1;  // a storage
  const Case cases[] = {
      {"empty", "", FormatKind::Unrecognised},
      {"3 bytes of a ZIP signature", "PK\x03", FormatKind::Unrecognised},
      {"ZIP signature alone", "PK\x03\x04", FormatKind::Package},
      {"ZIP signature and more", std::string("PK\x03\x04\x14\0\x06\0", 8), FormatKind::Package},
      {"empty ZIP archive (end record only)", std::string("PK\x05\x06", 4) + std::string(18, '\0'),
       FormatKind::Unrecognised},
      {"NASCA signature alone", "<## NASCA DRM", FormatKind::NascaProtected},
      {"NASCA signature and more", "<## NASCA DRM FILE 1.0\r\n...", FormatKind::NascaProtected},
      {"NASCA signature cut to 12 bytes", "<## NASCA DR", FormatKind::Unrecognised},
      {"NASCA prefix", "<## NASCA", FormatKind::Unrecognised},
      {"NASCA in lower case", "<## nasca drm header", FormatKind::Unrecognised},
      {"text", "Name,Qty,Price\r\nApple,3,1.5\r\n", FormatKind::Unrecognised},
      {"compound signature alone", "\xD0\xCF\x11\xE0", FormatKind::Unrecognised},
      {"compound signature and junk", "\xD0\xCF\x11\xE0" + std::string(600, 'z'),
       FormatKind::Unrecognised},
      {"compound file with a damaged header", damaged, FormatKind::Unrecognised},
      {"compound file with a workbook", compound_with({{"Workbook", "x"}}),
       FormatKind::LegacyWorkbook},
      {"compound file without streams", compound_with({}), FormatKind::LegacyWorkbook},
      {"Excel 2.x worksheet", std::string("\x09\x00\x04\x00\x02\x00\x10\x00", 8),
       FormatKind::LegacyWorkbook},
      {"Excel 3.0 chart", std::string("\x09\x02\x06\x00\x00\x00\x20\x00\x00\x00", 10),
       FormatKind::LegacyWorkbook},
      {"Excel 4.0 workbook", std::string("\x09\x04\x06\x00\x00\x00\x00\x01\x00\x00", 10),
       FormatKind::LegacyWorkbook},
      {"Excel 4.0 BOF of an unknown sheet type",
       std::string("\x09\x04\x06\x00\x00\x00\x05\x00\x00\x00", 10), FormatKind::Unrecognised},
      {"Excel 2.x BOF cut short", std::string("\x09\x00\x04\x00\x02\x00", 6),
       FormatKind::Unrecognised},
      {"encrypted package",
       compound_with({{"EncryptionInfo", "info"}, {"EncryptedPackage", std::string(5000, 'e')}}),
       FormatKind::Encrypted},
      {"encrypted package, names in other case",
       compound_with({{"encryptedpackage", "p"}, {"ENCRYPTIONINFO", "i"}}),
       FormatKind::Encrypted},
      {"encryption info only", compound_with({{"EncryptionInfo", "info"}}),
       FormatKind::LegacyWorkbook},
      {"encrypted package only", compound_with({{"EncryptedPackage", "p"}}),
       FormatKind::LegacyWorkbook},
      {"encrypted package that is a storage", encrypted_storage.bytes, FormatKind::LegacyWorkbook},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.what);
    TempFile file(item.bytes, ".xlsx");
    auto kind = detect_format(file.path());
    ASSERT_TRUE(kind) << kind.error();
    EXPECT_EQ(static_cast<int>(*kind), static_cast<int>(item.kind));
  }
}

TEST(DetectFormat, FirstBytesTextListsUpToSixteenBytes) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "File starts with: "},
      {"PK\x03", "File starts with: 50 4B 03"},
      {std::string("\0\xff\x0a", 3), "File starts with: 00 FF 0A"},
      {"Name,Qty", "File starts with: 4E 61 6D 65 2C 51 74 79"},
      {"Name,Qty,Price,Total\n",
       "File starts with: 4E 61 6D 65 2C 51 74 79 2C 50 72 69 63 65 2C 54"},
  };
  for (const auto& [bytes, text] : cases) {
    TempFile file(bytes, ".csv");
    EXPECT_EQ(first_bytes_text(file.path()), text);
  }
}

TEST(DetectFormat, AMissingFileIsAnIoError) {
  const std::string path = (std::filesystem::temp_directory_path() / "lumacel-no-such-file.xlsx")
                               .string();
  auto kind = detect_format(path);
  ASSERT_FALSE(kind);
  EXPECT_EQ(kind.error(), "No such file or directory");
  EXPECT_EQ(first_bytes_text(path), "File starts with: ");
}

TEST(DetectFormat, AFolderIsAnIoError) {
  const std::string path = std::filesystem::temp_directory_path().string();
  EXPECT_FALSE(detect_format(path));
  EXPECT_EQ(first_bytes_text(path), "File starts with: ");
}

}  // namespace
}  // namespace lumacel::testing
