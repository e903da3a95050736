// Following a chain of next-links through an allocation table (the FAT for
// sectors, the mini FAT for mini sectors).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "util/result.h"

namespace lumacel::cfb {

// The slots of the chain that starts at start. With a length, exactly that
// many slots (the chain may go on past them); without one, every slot up to
// the end-of-chain mark. Refused: a link to a slot at or beyond slot_count or
// not covered by table (free and other special marks included), a slot met
// twice (a loop), a chain shorter than length. So the walk takes at most
// slot_count steps and its memory is bounded by slot_count.
Result<std::vector<uint32_t>, std::string> follow_chain(std::span<const uint32_t> table,
                                                         uint32_t slot_count, uint32_t start,
                                                         std::optional<uint32_t> length);

}  // namespace lumacel::cfb
