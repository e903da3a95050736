// A fixed set of threads running posted tasks in any order; long commands
// run here so the event loop stays free for quick ones (cancel, switch).
// The destructor drops tasks not yet started and joins the threads.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "commands/task_queue.h"

namespace lumacel::host {

class WorkerPool final : public TaskQueue {
 public:
  explicit WorkerPool(unsigned threads);
  ~WorkerPool() override;
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void post(std::function<void()> task) override;

  // Enough threads that a blocked file dialog and a long search still leave
  // room for the status polls.
  static unsigned default_size();

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace lumacel::host
