#include "documents/app_state.h"

#include <algorithm>

namespace lumacel::host {

uint32_t App::add(std::shared_ptr<Document> document) {
  const uint32_t id = next_id_.fetch_add(1) + 1;
  {
    std::lock_guard lock(docs_mutex_);
    docs_.emplace_back(id, document);
  }
  {
    std::lock_guard lock(current_mutex_);
    current_ = std::move(document);
  }
  return id;
}

Result<std::shared_ptr<Document>, std::string> App::current() const {
  std::lock_guard lock(current_mutex_);
  if (!current_) return fail(std::string(kNoFileOpen));
  return current_;
}

Result<void, std::string> App::switch_to(uint32_t id) {
  std::shared_ptr<Document> document;
  {
    std::lock_guard lock(docs_mutex_);
    const auto it = std::find_if(docs_.begin(), docs_.end(),
                                 [id](const auto& entry) { return entry.first == id; });
    if (it == docs_.end()) return fail(std::string(kFileClosed));
    document = it->second;
  }
  std::lock_guard lock(current_mutex_);
  current_ = std::move(document);
  return {};
}

void App::close(uint32_t id) {
  std::shared_ptr<Document> removed;
  {
    std::lock_guard lock(docs_mutex_);
    const auto it = std::find_if(docs_.begin(), docs_.end(),
                                 [id](const auto& entry) { return entry.first == id; });
    if (it == docs_.end()) return;
    removed = std::move(it->second);
    docs_.erase(it);
  }
  std::lock_guard lock(current_mutex_);
  if (current_ == removed) current_.reset();
  removed->close();
}

std::vector<uint32_t> App::ids() const {
  std::lock_guard lock(docs_mutex_);
  std::vector<uint32_t> out;
  out.reserve(docs_.size());
  for (const auto& entry : docs_) out.push_back(entry.first);
  return out;
}

}  // namespace lumacel::host
