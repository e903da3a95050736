// Scoped worker threads: every worker has ended when run_workers returns.
#pragma once

#include <system_error>
#include <thread>
#include <vector>

namespace lumacel {

// Runs work(i) for i in [0, count) on its own thread each and joins them
// all. A thread that cannot be started is not retried: the ones started
// share the work (the workers take their units from shared counters), and
// when none starts, the calling thread runs work(0) itself. Answers how many
// ran.
template <class Work>
unsigned run_workers(unsigned count, const Work& work) {
  std::vector<std::thread> threads;
  threads.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    try {
      threads.emplace_back(work, i);
    } catch (const std::system_error&) {
      break;
    }
  }
  if (threads.empty()) {
    if (count == 0) return 0;
    work(0u);
    return 1;
  }
  for (std::thread& thread : threads) thread.join();
  return static_cast<unsigned>(threads.size());
}

}  // namespace lumacel
