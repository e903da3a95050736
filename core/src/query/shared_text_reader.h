// Reads shared strings by index straight from a snapshot of the pool's
// pages, for queries that need the text of many strings at once (sorting,
// counting a column's values). Unlike SharedStringPool::get it takes no lock
// per string and keeps every page it unpacked (up to a byte budget), so
// walking a column whose strings are in any order costs one unpack per page.
//
// One reader belongs to one thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "package/shared_string_pool.h"

namespace lumacel {

class SharedTextReader {
 public:
  // Pages unpacked beyond this many bytes of text are let go again.
  static constexpr uint64_t kKeptBytes = 256ull << 20;

  explicit SharedTextReader(const SharedStringPool& pool);

  // A reader of the same snapshot with nothing unpacked yet, for another
  // thread, keeping at most kept_bytes of unpacked pages.
  SharedTextReader sibling(uint64_t kept_bytes) const {
    return SharedTextReader(pages_, kept_bytes);
  }

  // Strings in the snapshot.
  uint64_t count() const { return count_; }

  // String index decoded as SharedStringPool::get decodes it (invalid UTF-8
  // replaced), or nothing when it is beyond the snapshot. The text stays
  // valid until the next call.
  std::optional<std::string_view> text(uint32_t index);

 private:
  SharedTextReader(std::vector<SharedStringPool::PageHandle> pages, uint64_t kept_limit);

  const std::string& page_text(size_t page);

  std::vector<SharedStringPool::PageHandle> pages_;
  std::vector<std::optional<std::string>> unpacked_;  // by page
  uint64_t kept_limit_ = kKeptBytes;
  uint64_t kept_bytes_ = 0;
  uint64_t count_ = 0;
  std::string decoded_;
};

}  // namespace lumacel
