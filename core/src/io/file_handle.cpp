#include "io/file_handle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace lumacel {

namespace {

std::string system_error_text(int error) { return std::strerror(error); }

}  // namespace

Result<FileHandle, std::string> FileHandle::open(const std::string& path) {
  int fd;
  do {
    // Non-blocking only for the open itself: opening a FIFO must not wait
    // for a writer that never comes.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(system_error_text(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    return fail(system_error_text(error));
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fail(system_error_text(EISDIR));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(std::string("not a regular file"));
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return FileHandle(fd);
}

FileHandle::FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (fd_ >= 0) ::close(fd_);
}

Result<FileIdentity, std::string> FileHandle::identity() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return fail(system_error_text(errno));
  FileIdentity id;
  id.size = static_cast<uint64_t>(st.st_size);
  // Times before 1601 cannot be expressed as ticks: treat them as absent.
  const int64_t seconds = st.st_mtim.tv_sec;
  const int64_t nanos = st.st_mtim.tv_nsec;
  const int64_t ticks_since_1970 = seconds * 10'000'000 + nanos / 100;
  if (ticks_since_1970 >= -static_cast<int64_t>(kUnixEpochTicks)) {
    id.modified = static_cast<uint64_t>(ticks_since_1970 + static_cast<int64_t>(kUnixEpochTicks));
  }
  return id;
}

Result<size_t, std::string> FileHandle::read_at(uint64_t offset, std::span<uint8_t> out) const {
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done,
                              static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(system_error_text(errno));
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

}  // namespace lumacel
