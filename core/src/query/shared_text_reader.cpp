#include "query/shared_text_reader.h"

#include <algorithm>

#include "util/utf8.h"

namespace lumacel {

SharedTextReader::SharedTextReader(const SharedStringPool& pool)
    : SharedTextReader(pool.snapshot(), kKeptBytes) {}

SharedTextReader::SharedTextReader(std::vector<SharedStringPool::PageHandle> pages,
                                   uint64_t kept_limit)
    : pages_(std::move(pages)), kept_limit_(kept_limit) {
  unpacked_.resize(pages_.size());
  if (!pages_.empty()) count_ = pages_.back()->first + pages_.back()->count();
}

const std::string& SharedTextReader::page_text(size_t page) {
  std::optional<std::string>& slot = unpacked_[page];
  if (!slot) {
    if (kept_bytes_ + pages_[page]->raw_len > kept_limit_) {
      for (auto& other : unpacked_) other.reset();
      kept_bytes_ = 0;
    }
    slot = string_page::unpack(*pages_[page]);
    kept_bytes_ += slot->size();
  }
  return *slot;
}

std::optional<std::string_view> SharedTextReader::text(uint32_t index) {
  if (index >= count_) return std::nullopt;
  // The last page whose first string is at or before index.
  auto after = std::upper_bound(pages_.begin(), pages_.end(), uint64_t{index},
                                [](uint64_t i, const auto& page) { return i < page->first; });
  if (after == pages_.begin()) return std::nullopt;
  const size_t page = static_cast<size_t>(after - pages_.begin()) - 1;
  const uint64_t k = index - pages_[page]->first;
  if (k >= pages_[page]->count()) return std::nullopt;
  const std::string_view raw = string_page::string_at(page_text(page), pages_[page]->ends, k);
  if (is_valid_utf8(raw)) return raw;
  decoded_.clear();
  append_utf8_lossy(decoded_, raw);
  return std::string_view(decoded_);
}

}  // namespace lumacel
