// The line on standard error that tells a terminal user a long load is
// going on. Shown only when standard error is a terminal and only once the
// load has taken more than a second; erased when the load ends.
#pragma once

#include <chrono>
#include <cstdint>

namespace lumacel::cli {

class ProgressLine {
 public:
  ProgressLine();
  // Shows (or refreshes) the line when due.
  void update(uint32_t rows, uint32_t estimated_rows);
  // Erases the line if it was shown.
  void clear();

 private:
  using Clock = std::chrono::steady_clock;
  bool terminal_ = false;
  bool shown_ = false;
  Clock::time_point start_;
  Clock::time_point last_;
};

}  // namespace lumacel::cli
