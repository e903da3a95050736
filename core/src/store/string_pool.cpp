#include "store/string_pool.h"

#include "util/siphash.h"

namespace lumacel {

uint32_t StringPool::intern(std::string_view bytes) {
  const uint64_t hash = text_key_hash(bytes);
  const auto found = index_by_hash_.find(hash);
  if (found != index_by_hash_.end() && strings_[found->second] == bytes) return found->second;
  const auto index = static_cast<uint32_t>(strings_.size());
  strings_.emplace_back(bytes);
  if (found == index_by_hash_.end()) index_by_hash_.emplace(hash, index);
  return index;
}

void StringPool::finish_loading() {
  strings_.shrink_to_fit();
  std::unordered_map<uint64_t, uint32_t>().swap(index_by_hash_);
}

size_t StringPool::memory_bytes() const {
  // Strings beyond the small-string buffer own a heap block; the table costs
  // about one node (key, value, next pointer, cached hash) per entry plus a
  // pointer per bucket.
  constexpr size_t SMALL_STRING_ROOM = 15;
  size_t bytes = strings_.capacity() * sizeof(std::string);
  for (const std::string& s : strings_) {
    if (s.capacity() > SMALL_STRING_ROOM) bytes += s.capacity() + 1;
  }
  bytes += index_by_hash_.size() * 32 + index_by_hash_.bucket_count() * sizeof(void*);
  return bytes;
}

}  // namespace lumacel
