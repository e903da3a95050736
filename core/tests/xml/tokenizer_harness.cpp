#include "tokenizer_harness.h"

#include <algorithm>
#include <cstring>

namespace lumacel::xml::testing {

Result<size_t, std::string> ChunkedSource::read(std::span<uint8_t> out) {
  if (!failure_.empty() && served_ >= fail_after_) return fail(failure_);
  size_t n = std::min({out.size(), bytes_.size(), chunk_});
  if (!failure_.empty()) n = std::min(n, fail_after_ - served_);
  std::memcpy(out.data(), bytes_.data(), n);
  bytes_.remove_prefix(n);
  served_ += n;
  return n;
}

std::vector<RawEvent> raw_events(std::string_view document, Reading reading) {
  ChunkedSource source(document, reading.chunk);
  Tokenizer tokenizer(source, reading.buffer_size);
  std::vector<RawEvent> events;
  Event event;
  for (;;) {
    const EventType type = tokenizer.next(event);
    switch (type) {
      case EventType::StartElement:
      case EventType::EmptyElement:
        events.push_back({type, std::string(event.name) + "[" + std::string(event.attributes) +
                                    "]"});
        break;
      case EventType::EndElement:
      case EventType::EntityRef:
        events.push_back({type, std::string(event.name)});
        break;
      case EventType::Text:
      case EventType::CData:
        events.push_back({type, std::string(event.text)});
        break;
      case EventType::EndOfInput:
        events.push_back({type, {}});
        return events;
      case EventType::Error:
        events.push_back({type, tokenizer.error()});
        return events;
    }
  }
}

std::vector<std::string> transcript(std::string_view document, Reading reading) {
  std::vector<std::string> lines;
  EventType last = EventType::EndOfInput;
  for (const RawEvent& e : raw_events(document, reading)) {
    const bool merge = (e.type == EventType::Text || e.type == EventType::CData) && e.type == last;
    last = e.type;
    if (merge) {
      lines.back() += e.value;
      continue;
    }
    switch (e.type) {
      case EventType::StartElement: lines.push_back("start " + e.value); break;
      case EventType::EmptyElement: lines.push_back("empty " + e.value); break;
      case EventType::EndElement: lines.push_back("end " + e.value); break;
      case EventType::Text: lines.push_back("text " + e.value); break;
      case EventType::CData: lines.push_back("cdata " + e.value); break;
      case EventType::EntityRef: lines.push_back("entity " + e.value); break;
      case EventType::EndOfInput: lines.push_back("end of input"); break;
      case EventType::Error: lines.push_back("error: " + e.value); break;
    }
  }
  return lines;
}

}  // namespace lumacel::xml::testing
