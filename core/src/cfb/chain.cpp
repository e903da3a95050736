/*
 * Turns a start slot and a table of next-links into the ordered list of slots, stopping at a
 * requested length or at the end mark.
 */
#include "cfb/chain.h"

#include "cfb/header.h"

namespace lumacel::cfb {

Result<std::vector<uint32_t>, std::string> follow_chain(std::span<const uint32_t> table,
                                                         uint32_t slot_count, uint32_t start,
                                                         std::optional<uint32_t> length) {
  std::vector<uint32_t> slots;
  if (length) {
    // Tested before the reserve, so a huge length from a damaged file fails without allocating.
    if (*length > slot_count) {
      return fail("chain of " + std::to_string(*length) + " sectors cannot fit in " +
                  std::to_string(slot_count));
    }
    slots.reserve(*length);
  }
  std::vector<bool> seen(slot_count, false);
  uint32_t slot = start;
  // With a length of 0 the loop never runs: start is not looked at and the result is empty.
  while (!length || slots.size() < *length) {
    if (slot == kEndOfChain) {
      if (!length) break;
      return fail("chain ends after " + std::to_string(slots.size()) + " of " +
                  std::to_string(*length) + " sectors");
    }
    if (slot >= slot_count || slot >= table.size()) {
      return fail("chain links to sector " + std::to_string(slot) + " outside the file");
    }
    if (seen[slot]) return fail("chain loops at sector " + std::to_string(slot));
    seen[slot] = true;
    slots.push_back(slot);
    slot = table[slot];
  }
  return slots;
}

}  // namespace lumacel::cfb
