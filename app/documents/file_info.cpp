#include "documents/file_info.h"

#include <sys/stat.h>

#include <chrono>

#include "io/file_handle.h"

namespace lumacel::host {

std::optional<FileInfo> stat_file(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  FileInfo info;
  info.size = static_cast<uint64_t>(st.st_size);
  const int64_t ticks_since_1970 =
      static_cast<int64_t>(st.st_mtim.tv_sec) * 10'000'000 + st.st_mtim.tv_nsec / 100;
  if (ticks_since_1970 >= -static_cast<int64_t>(kUnixEpochTicks)) {
    info.modified_ticks =
        static_cast<uint64_t>(ticks_since_1970 + static_cast<int64_t>(kUnixEpochTicks));
  }
  return info;
}

std::optional<uint64_t> ticks_to_unix_ms(std::optional<uint64_t> ticks) {
  if (!ticks || *ticks <= kUnixEpochTicks) return std::nullopt;
  return (*ticks - kUnixEpochTicks) / 10'000;
}

uint64_t now_unix_ms() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
  return ms > 0 ? static_cast<uint64_t>(ms) : 0;
}

Json file_info_json(const FileInfo& info) {
  Json out = Json::object();
  out["size"] = info.size;
  const auto ms = ticks_to_unix_ms(info.modified_ticks);
  out["modified_ms"] = ms ? Json(*ms) : Json(nullptr);
  return out;
}

}  // namespace lumacel::host
