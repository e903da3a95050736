#include "doc/file_metadata.h"

namespace lumacel {

Result<FileIdentity, std::string> read_file_identity(const std::string& path) {
  auto file = FileHandle::open(path);
  if (!file) return fail(std::move(file).error());
  return file->identity();
}

std::optional<uint64_t> unix_ms_from_ticks(std::optional<uint64_t> ticks) {
  if (!ticks || *ticks < kUnixEpochTicks) return std::nullopt;
  return (*ticks - kUnixEpochTicks) / 10'000;
}

}  // namespace lumacel
