#include "recent/recent_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/whole_file.h"
#include "recent/recent_json.h"

namespace lumacel::host {

namespace {

std::string io_error(const std::string& what, const std::filesystem::path& path, int error) {
  return "io: " + what + " " + path.string() + ": " + std::strerror(error);
}

Result<void, std::string> write_whole_file(const std::filesystem::path& path,
                                           const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail(io_error("cannot create", path, errno));
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return fail(io_error("cannot write", path, error));
    }
    done += static_cast<size_t>(n);
  }
  const bool synced = ::fsync(fd) == 0;
  const int sync_error = errno;
  if (::close(fd) != 0) return fail(io_error("cannot write", path, errno));
  if (!synced) return fail(io_error("cannot write", path, sync_error));
  return {};
}

}  // namespace

std::vector<Recent> load_recent_file(const std::filesystem::path& file) {
  const auto text = read_whole_file(file);
  if (!text) return {};
  return parse_recent(*text);
}

Result<void, std::string> write_file_atomically(const std::filesystem::path& file,
                                                const std::string& text) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) {
    return fail("io: cannot create " + file.parent_path().string() + ": " + error.message());
  }
  std::filesystem::path temporary = file;
  temporary.replace_extension("tmp");
  LUMACEL_TRY(write_whole_file(temporary, text));
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    const int rename_error = errno;
    ::unlink(temporary.c_str());
    return fail(io_error("cannot replace", file, rename_error));
  }
  return {};
}

Result<std::vector<Recent>, std::string> RecentFiles::load() const {
  if (!file_) return fail(file_.error());
  return load_recent_file(file_.value());
}

Result<std::vector<Recent>, std::string> RecentFiles::record(Recent entry) {
  if (!file_) return fail(file_.error());
  std::lock_guard lock(record_mutex_);
  std::vector<Recent> list;
  list.reserve(kMaxRecentEntries);
  list.push_back(std::move(entry));
  for (Recent& old : load_recent_file(file_.value())) {
    if (list.size() == kMaxRecentEntries) break;
    if (old.path != list.front().path) list.push_back(std::move(old));
  }
  LUMACEL_TRY(write_file_atomically(file_.value(), serialize_recent(list)));
  return list;
}

}  // namespace lumacel::host
