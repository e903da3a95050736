// A small memory of the texts a worksheet reader interned lately, keyed by
// their raw UTF-16 bytes. Columns of repeated texts (codes, names, formula
// results) then cost one lookup here instead of a decode and an intern under
// the store's write lock. The store interns equal texts to one index while
// the sheet loads, so a remembered index is the one intern would give.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>

namespace lumacel::xlsb {

class RecentTexts {
 public:
  // Texts longer than this are not remembered.
  static constexpr size_t kLongestKey = 64;

  std::optional<uint32_t> find(std::span<const uint8_t> raw) const {
    if (raw.size() > kLongestKey) return std::nullopt;
    const Slot& slot = slots_[slot_of(raw)];
    if (!slot.used || slot.key.size() != raw.size() ||
        std::memcmp(slot.key.data(), raw.data(), raw.size()) != 0) {
      return std::nullopt;
    }
    return slot.index;
  }

  void remember(std::span<const uint8_t> raw, uint32_t index) {
    if (raw.size() > kLongestKey) return;
    Slot& slot = slots_[slot_of(raw)];
    slot.key.assign(reinterpret_cast<const char*>(raw.data()), raw.size());
    slot.index = index;
    slot.used = true;
  }

 private:
  static constexpr size_t kSlots = 1024;

  struct Slot {
    std::string key;
    uint32_t index = 0;
    bool used = false;
  };

  // A quick mix of the length and the first and last eight bytes: cheap for
  // the short texts that repeat, and a poor slot only costs a miss.
  static size_t slot_of(std::span<const uint8_t> raw) {
    uint64_t head = 0, tail = 0;
    if (raw.size() >= 8) {
      std::memcpy(&head, raw.data(), 8);
      std::memcpy(&tail, raw.data() + raw.size() - 8, 8);
    } else if (!raw.empty()) {
      std::memcpy(&head, raw.data(), raw.size());
    }
    uint64_t hash = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ raw.size();
    hash ^= hash >> 29;
    return static_cast<size_t>(hash * 0xBF58476D1CE4E5B9ull >> 54) % kSlots;
  }

  std::array<Slot, kSlots> slots_{};
};

}  // namespace lumacel::xlsb
