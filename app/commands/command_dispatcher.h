// Carries one command call to the thread it belongs on and its answer back:
// quick commands run on the event loop, long ones on a worker, and the
// answer is always handed over on the event loop. Both the window and serve
// mode dispatch through here.
#pragma once

#include <functional>
#include <string>

#include "commands/command_router.h"
#include "commands/ipc_exchange.h"
#include "commands/task_queue.h"

namespace lumacel::host {

class CommandDispatcher {
 public:
  // All three must outlive the dispatcher and every call still running.
  CommandDispatcher(const CommandRouter& router, TaskQueue& event_loop, TaskQueue& workers)
      : router_(router), event_loop_(event_loop), workers_(workers) {}

  // Callable from any thread. done runs exactly once, on the event loop.
  void dispatch(std::string name, std::string body, std::function<void(IpcAnswer)> done) const;

  // The whole call on the calling thread: find, decode, run, answer.
  IpcAnswer run_here(std::string_view name, std::string_view body) const;

 private:
  const CommandRouter& router_;
  TaskQueue& event_loop_;
  TaskQueue& workers_;
};

}  // namespace lumacel::host
