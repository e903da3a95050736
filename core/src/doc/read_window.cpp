// read_window: a rectangle of rendered cells in the window buffer layout.
#include <algorithm>

#include "doc/document.h"

namespace lumacel {

namespace {

// Bytes reserved up front: about 12 per cell, but never more than this, so a
// huge request grows its buffer as cells are actually written.
constexpr uint64_t kMaxReserve = 64ull << 20;

void append_entry(std::vector<uint8_t>& out, CellKind kind, std::string_view text) {
  const auto length = static_cast<uint32_t>(text.size());
  out.push_back(static_cast<uint8_t>(kind));
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(length >> shift));
  out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

std::vector<uint8_t> Document::read_window(uint64_t sheet, uint32_t r0, uint32_t r1, uint32_t c0,
                                           uint32_t c1) const {
  std::vector<uint8_t> out;
  if (r1 <= r0 || c1 <= c0) return out;
  const uint64_t cells = static_cast<uint64_t>(r1 - r0) * (c1 - c0);
  out.reserve(static_cast<size_t>(std::min(cells * 12, kMaxReserve)));

  auto state = sheet_state(sheet);
  if (!state) {
    // Every entry BLANK with an empty text: five zero bytes.
    out.resize(static_cast<size_t>(cells * 5), 0);
    return out;
  }
  auto store = state->read_store();
  const CellRenderer renderer = this->renderer();
  std::string text;
  for (uint32_t r = r0; r < r1; ++r) {
    for (uint32_t c = c0; c < c1; ++c) {
      text.clear();
      const CellKind kind = renderer.render(store->get_cell(r, c), store->strings(), text);
      append_entry(out, kind, text);
    }
  }
  return out;
}

}  // namespace lumacel
