// Scoped worker threads for the parallel queries: as many as the system
// reports processors, at most 16, and 4 when it reports none. Every worker
// has ended when run_workers returns.
#pragma once

#include <algorithm>
#include <thread>

#include "util/run_workers.h"

namespace lumacel {

inline constexpr unsigned kMaxQueryWorkers = 16;
inline constexpr unsigned kQueryWorkersUnknown = 4;

inline unsigned query_worker_count(unsigned reported_processors) {
  return reported_processors == 0 ? kQueryWorkersUnknown
                                  : std::min(reported_processors, kMaxQueryWorkers);
}

inline unsigned query_worker_count() {
  return query_worker_count(std::thread::hardware_concurrency());
}

}  // namespace lumacel
