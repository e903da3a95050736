// Somewhere to run work later: the event loop (one thread, in order) or the
// worker pool (several threads). Posting never blocks and never fails.
#pragma once

#include <functional>

namespace lumacel::host {

class TaskQueue {
 public:
  virtual ~TaskQueue() = default;
  virtual void post(std::function<void()> task) = 0;
};

}  // namespace lumacel::host
