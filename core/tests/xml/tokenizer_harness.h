// Helpers for the tokenizer tests: sources that misbehave on purpose and a
// transcript of the events a document produces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xml/xml_tokenizer.h"

namespace lumacel::xml::testing {

// Hands out at most `chunk` bytes per read; after `fail_after` bytes it fails
// with `failure` instead (when failure is not empty).
class ChunkedSource final : public Source {
 public:
  ChunkedSource(std::string_view bytes, size_t chunk, size_t fail_after = SIZE_MAX,
                std::string failure = {})
      : bytes_(bytes), chunk_(chunk), fail_after_(fail_after), failure_(std::move(failure)) {}
  Result<size_t, std::string> read(std::span<uint8_t> out) override;

 private:
  std::string_view bytes_;
  size_t chunk_;
  size_t fail_after_;
  std::string failure_;
  size_t served_ = 0;
};

struct Reading {
  size_t buffer_size = 1 << 16;
  size_t chunk = SIZE_MAX;
};

// One line per event: "start a [ x='1']", "empty b []", "end a", "text hi",
// "cdata x", "entity amp", then "end of input" or "error: <text>".
// Consecutive text (and consecutive CDATA) events are merged, so the
// transcript does not depend on where the buffer was refilled.
std::vector<std::string> transcript(std::string_view document, Reading reading = {});

// The raw events, unmerged, as (type, text or name) pairs.
struct RawEvent {
  EventType type;
  std::string value;
};
std::vector<RawEvent> raw_events(std::string_view document, Reading reading);

}  // namespace lumacel::xml::testing
