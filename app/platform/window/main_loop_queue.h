// The GTK main loop as the event loop of the command dispatcher, and a way
// for worker threads to do GTK work (dialogs, clipboard) on the main thread
// and wait for the outcome.
#pragma once

#include <functional>
#include <future>
#include <memory>

#include "commands/task_queue.h"

namespace lumacel::host {

class MainLoopQueue final : public TaskQueue {
 public:
  // Runs task on the main thread: at once when called there, else from the
  // main loop as soon as it is idle.
  void post(std::function<void()> task) override;
};

// Whether the calling thread is the one running the GTK main loop.
bool on_main_thread();

// Runs work on the main thread and returns its value; work may finish later
// by calling the promise it receives (for asynchronous dialogs). Must not be
// called on the main thread itself.
template <class T>
T wait_on_main_thread(std::function<void(std::shared_ptr<std::promise<T>>)> work) {
  auto promise = std::make_shared<std::promise<T>>();
  auto future = promise->get_future();
  MainLoopQueue().post([work = std::move(work), promise] { work(promise); });
  return future.get();
}

}  // namespace lumacel::host
