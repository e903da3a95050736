#include "platform/window/main_loop_queue.h"

#include <glib.h>

namespace lumacel::host {

namespace {

gboolean run_task(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void delete_task(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void MainLoopQueue::post(std::function<void()> task) {
  if (on_main_thread()) {
    task();
    return;
  }
  // Always queued from other threads, even when the loop is not running at
  // this moment: GTK work must never happen on a worker.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new std::function<void()>(std::move(task)),
                  delete_task);
}

bool on_main_thread() { return g_main_context_is_owner(g_main_context_default()) != FALSE; }

}  // namespace lumacel::host
