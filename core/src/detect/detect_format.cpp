#include "detect/detect_format.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "cfb/compound_file.h"
#include "io/file_handle.h"

namespace lumacel {

namespace {

constexpr size_t kProbeSize = 16;
constexpr std::string_view kNascaSignature = "<## NASCA DRM";
constexpr std::array<uint8_t, 4> kCompoundSignature = {0xD0, 0xCF, 0x11, 0xE0};
constexpr std::array<uint8_t, 4> kZipSignature = {0x50, 0x4B, 0x03, 0x04};

struct Probe {
  std::array<uint8_t, kProbeSize> bytes{};
  size_t count = 0;

  bool starts_with(std::span<const uint8_t> signature) const {
    return count >= signature.size() &&
           std::memcmp(bytes.data(), signature.data(), signature.size()) == 0;
  }
};

// One read of up to 16 bytes from the start. Some handles report a broken
// pipe at their end instead of returning nothing: that counts as 0 bytes.
Result<Probe, std::string> read_probe(const FileHandle& file) {
  Probe probe;
  auto got = file.read_at(0, probe.bytes);
  if (!got) {
    if (got.error() == std::strerror(EPIPE)) return probe;
    return fail(std::move(got).error());
  }
  probe.count = got.value();
  return probe;
}

// The BOF record that starts an Excel 2.x to 4.0 file (a worksheet stream
// without a compound file): its number, a length of 4 to 16 and a sheet type
// Excel writes (worksheet, chart, macro sheet, workbook).
bool is_old_biff_stream(const Probe& probe) {
  if (probe.count < 8) return false;
  const auto u16 = [&](size_t at) {
    return static_cast<uint16_t>(probe.bytes[at] | probe.bytes[at + 1] << 8);
  };
  const uint16_t id = u16(0);
  const uint16_t length = u16(2);
  const uint16_t type = u16(6);
  return (id == 0x0009 || id == 0x0209 || id == 0x0409) && length >= 4 && length <= 16 &&
         (type == 0x0010 || type == 0x0020 || type == 0x0040 || type == 0x0100);
}

bool is_nasca(const Probe& probe) {
  return probe.count >= kNascaSignature.size() &&
         std::memcmp(probe.bytes.data(), kNascaSignature.data(), kNascaSignature.size()) == 0;
}

Result<FormatKind, std::string> classify_compound_file(std::shared_ptr<const FileHandle> file,
                                                      uint64_t size) {
  auto compound = cfb::CompoundFile::open(std::move(file), size);
  if (!compound) return FormatKind::Unrecognised;
  if (compound->has_stream("EncryptionInfo") && compound->has_stream("EncryptedPackage")) {
    return FormatKind::Encrypted;
  }
  return FormatKind::LegacyWorkbook;
}

}  // namespace

Result<FormatKind, std::string> detect_format(const std::string& path) {
  auto opened = FileHandle::open(path);
  if (!opened) return fail(std::move(opened).error());
  auto identity = opened->identity();
  if (!identity) return fail(std::move(identity).error());
  return detect_format(std::make_shared<const FileHandle>(std::move(opened).value()), *identity);
}

Result<FormatKind, std::string> detect_format(std::shared_ptr<const FileHandle> file,
                                              const FileIdentity& identity) {
  auto probe = read_probe(*file);
  if (!probe) return fail(std::move(probe).error());
  if (is_nasca(*probe)) return FormatKind::NascaProtected;
  if (probe->count < 4) return FormatKind::Unrecognised;
  if (probe->starts_with(kCompoundSignature)) {
    return classify_compound_file(std::move(file), identity.size);
  }
  if (probe->starts_with(kZipSignature)) return FormatKind::Package;
  if (is_old_biff_stream(*probe)) return FormatKind::LegacyWorkbook;
  return FormatKind::Unrecognised;
}

std::string first_bytes_text(const std::string& path) {
  auto opened = FileHandle::open(path);
  if (!opened) return "File starts with: ";
  return first_bytes_text(opened.value());
}

std::string first_bytes_text(const FileHandle& file) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text = "File starts with: ";
  auto probe = read_probe(file);
  if (!probe) return text;
  for (size_t i = 0; i < probe->count; ++i) {
    if (i > 0) text.push_back(' ');
    text.push_back(kHex[probe->bytes[i] >> 4]);
    text.push_back(kHex[probe->bytes[i] & 0x0F]);
  }
  return text;
}

}  // namespace lumacel
