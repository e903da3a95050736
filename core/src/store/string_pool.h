// A sheet's own strings (inline strings, formula text results, text from the
// legacy and Excel readers), addressed by u32 index in insertion order.
//
// While the sheet loads, an interning table from a 64-bit hash of the bytes
// to an index lets repeated texts share one entry. On a hash collision the
// table keeps its first entry, so the colliding text is simply appended
// again each time: correct, only less compact. finish_loading() drops the
// table; the strings stay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lumacel {

class StringPool {
 public:
  // Index of a string holding exactly these bytes, appending them when the
  // table knows no such string.
  uint32_t intern(std::string_view bytes);

  // The string at index; empty text when index is beyond the pool.
  std::string_view text(uint32_t index) const {
    return index < strings_.size() ? std::string_view(strings_[index]) : std::string_view();
  }
  bool contains(uint32_t index) const { return index < strings_.size(); }
  size_t size() const { return strings_.size(); }

  // Gives back the interning table and spare capacity; later interns start a
  // new table, so a text interned again gets a new index.
  void finish_loading();

  size_t memory_bytes() const;

 private:
  std::vector<std::string> strings_;
  std::unordered_map<uint64_t, uint32_t> index_by_hash_;
};

}  // namespace lumacel
