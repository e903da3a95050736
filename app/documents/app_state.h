// App: the open documents by id and the current one, shared by every
// command. `docs` and `current` have a mutex each; they are never held
// together and never held across a call into the core, except that closing
// a document cancels its work while `current` is held, so a concurrent
// lookup sees the document either before it is closed or not at all.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "doc/document.h"
#include "util/result.h"

namespace lumacel::host {

class App {
 public:
  // Gives the document a new id (1 for the first, never reused), appends it
  // to the open documents and makes it current.
  uint32_t add(std::shared_ptr<Document> document);

  // The current document, or "No file is open".
  Result<std::shared_ptr<Document>, std::string> current() const;

  // Makes document `id` current, or "That file is closed".
  Result<void, std::string> switch_to(uint32_t id);

  // Removes document `id` (nothing for an unknown id), clears `current` when
  // it was the current one, and closes it: its loads and queries stop, and
  // it lives on until the last command holding it finishes.
  void close(uint32_t id);

  // The ids in opening order.
  std::vector<uint32_t> ids() const;

  // Whether queries include the rows and columns the workbook hides.
  std::atomic<bool> show_hidden{true};

 private:
  mutable std::mutex docs_mutex_;
  std::vector<std::pair<uint32_t, std::shared_ptr<Document>>> docs_;
  mutable std::mutex current_mutex_;
  std::shared_ptr<Document> current_;
  std::atomic<uint32_t> next_id_{0};
};

inline constexpr const char* kNoFileOpen = "No file is open";
inline constexpr const char* kFileClosed = "That file is closed";

}  // namespace lumacel::host
