// A small memory of texts a sheet's reader interned lately and the index the
// store gave each. Columns of repeated texts (codes, names, categories,
// formula results) then cost one lookup here instead of a copy into the
// batch and a probe of the store's table, which for a sheet of millions of
// texts misses the cache. The store interns equal texts to one index while
// the sheet loads, so a remembered index is the one intern would give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace lumacel {

class RecentTexts {
 public:
  // Texts longer than this are not remembered.
  static constexpr size_t kLongestKey = 48;

  std::optional<uint32_t> find(std::string_view text) const {
    if (text.size() > kLongestKey) return std::nullopt;
    const uint64_t hash = hash_of(text);
    const size_t first = set_of(hash) * kWays;
    const uint16_t tag = tag_of(hash);
    // The tags first: a text met for the first time (a column of ids)
    // mostly stops here, without touching the slots, which are too many
    // to stay in the nearest cache.
    for (size_t way = 0; way < kWays; ++way) {
      const Slot& slot = slots_[first + way];
      if (tags_[first + way] == tag && slot.length == text.size() + 1 &&
          std::memcmp(slot.key, text.data(), text.size()) == 0) {
        return slot.index;
      }
    }
    return std::nullopt;
  }

  // The newest text of a set takes its first way; the one there moves to
  // the second, and the older one goes.
  void remember(std::string_view text, uint32_t index) {
    if (text.size() > kLongestKey) return;
    const uint64_t hash = hash_of(text);
    const size_t first = set_of(hash) * kWays;
    Slot* set = &slots_[first];
    set[1] = set[0];
    tags_[first + 1] = tags_[first];
    if (!text.empty()) std::memcpy(set[0].key, text.data(), text.size());
    set[0].length = static_cast<uint8_t>(text.size() + 1);
    set[0].index = index;
    tags_[first] = tag_of(hash);
  }

 private:
  // Two ways a set: a column of a thousand names drawn at random missed
  // one lookup in five with one way and as many slots, one in thirty now.
  static constexpr size_t kSets = 2048;
  static constexpr size_t kWays = 2;

  struct Slot {
    uint32_t index = 0;
    uint8_t length = 0;  // 0 unused, else the text's length + 1
    char key[kLongestKey];
  };

  // A quick mix of the length and the first and last eight bytes: cheap for
  // the short texts that repeat, and a poor set only costs a miss.
  static uint64_t hash_of(std::string_view text) {
    uint64_t head = 0, tail = 0;
    if (text.size() >= 8) {
      std::memcpy(&head, text.data(), 8);
      std::memcpy(&tail, text.data() + text.size() - 8, 8);
    } else if (!text.empty()) {
      std::memcpy(&head, text.data(), text.size());
    }
    uint64_t hash = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ text.size();
    hash ^= hash >> 29;
    return hash * 0xBF58476D1CE4E5B9ull;
  }
  static size_t set_of(uint64_t hash) { return static_cast<size_t>(hash >> 53) % kSets; }
  // Sixteen other bits of the hash, never 0 (the tag of an unused slot).
  static uint16_t tag_of(uint64_t hash) { return static_cast<uint16_t>(hash >> 32) | 1; }

  std::vector<Slot> slots_ = std::vector<Slot>(kSets * kWays);  // on the heap: readers keep writers on the stack
  std::vector<uint16_t> tags_ = std::vector<uint16_t>(kSets * kWays);  // each slot's, 0 unused
};

}  // namespace lumacel
