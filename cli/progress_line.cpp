#include "progress_line.h"

#include <unistd.h>

#include <cstdio>

namespace lumacel::cli {

namespace {

constexpr auto kQuietPeriod = std::chrono::seconds(1);
constexpr auto kRefresh = std::chrono::milliseconds(200);

}  // namespace

ProgressLine::ProgressLine()
    : terminal_(isatty(STDERR_FILENO) == 1), start_(Clock::now()), last_(start_) {}

void ProgressLine::update(uint32_t rows, uint32_t estimated_rows) {
  if (!terminal_) return;
  const auto now = Clock::now();
  if (now - start_ < kQuietPeriod || (shown_ && now - last_ < kRefresh)) return;
  last_ = now;
  shown_ = true;
  if (estimated_rows > rows) {
    std::fprintf(stderr, "\rLoading: %u of about %u rows (%u%%)\033[K", rows, estimated_rows,
                 static_cast<unsigned>(100.0 * rows / estimated_rows));
  } else {
    std::fprintf(stderr, "\rLoading: %u rows\033[K", rows);
  }
  std::fflush(stderr);
}

void ProgressLine::clear() {
  if (!shown_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  shown_ = false;
}

}  // namespace lumacel::cli
