// XML pull tokenizer for workbook parts.
//
// Reports start, empty and end elements (with their raw attribute bytes),
// character data, CDATA and entity references. Entity references are reported
// as their own events and never resolved here: callers resolve them with
// resolve_entity, so no declared entity can ever expand. The XML declaration,
// comments, processing instructions and DOCTYPE (internal subset included) are
// skipped. End tags must match their start tags.
//
// Input arrives through a Source into one refillable buffer; events are views
// into that buffer, valid until the next call to next(). Character data may be
// reported as several consecutive Text events (at buffer refills); a tag is
// always whole, and the buffer grows for a tag larger than itself up to a fixed
// bound, past which the input is refused.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace lumacel::xml {

// Where the tokenizer's bytes come from.
class Source {
 public:
  virtual ~Source() = default;
  // Fills out with up to out.size() bytes; 0 means end of input. An error's
  // text becomes the tokenizer's error text.
  virtual Result<size_t, std::string> read(std::span<uint8_t> out) = 0;
};

// A Source over bytes already in memory.
class MemorySource final : public Source {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  Result<size_t, std::string> read(std::span<uint8_t> out) override;

 private:
  std::string_view bytes_;
};

enum class EventType : uint8_t {
  StartElement,  // <name attrs>
  EmptyElement,  // <name attrs/>
  EndElement,    // </name>
  Text,          // character data, raw bytes (entity references excluded)
  CData,         // the content of <![CDATA[...]]>
  EntityRef,     // &name; : name holds the bytes between '&' and ';'
  EndOfInput,
  Error,         // error() holds the text, with the byte offset
};

struct Event {
  EventType type = EventType::EndOfInput;
  std::string_view name;        // element: qualified name; EntityRef: its name
  std::string_view attributes;  // Start/EmptyElement: raw bytes after the name
  std::string_view text;        // Text, CData: raw content
};

class Tokenizer {
 public:
  // buffer_size: the initial read buffer (8 KiB for small parts, 256 KiB for
  // worksheets and shared strings).
  Tokenizer(Source& source, size_t buffer_size);

  // The next event. After EndOfInput or Error every further call returns the
  // same. EndOfInput with elements still open is an error.
  EventType next(Event& event);

  // The error text after next() returned Error, e.g.
  // "mismatched end tag at byte 1234".
  const std::string& error() const { return error_; }

  // Bytes of input consumed so far.
  uint64_t offset() const;

 private:
  // Implementation state; see xml_tokenizer.cpp.
  Source& source_;
  std::vector<uint8_t> buffer_;
  size_t begin_ = 0;  // first unconsumed byte in buffer_
  size_t end_ = 0;    // one past the last valid byte in buffer_
  uint64_t consumed_before_ = 0;  // input offset of buffer_[0]
  bool eof_ = false;
  bool failed_ = false;
  bool finished_ = false;
  std::string open_names_;              // names of open elements, back to back
  std::vector<uint32_t> open_name_ends_;
  std::string error_;
};

// The part of a qualified name after the namespace prefix and ':'.
inline std::string_view local_name(std::string_view qualified) {
  const size_t colon = qualified.find(':');
  return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// Walks the raw attribute bytes of a start or empty element:
//   AttributeReader attrs(event.attributes);
//   std::string_view name, value;
//   while (attrs.next(name, value)) { ... }
//   if (attrs.failed()) ...  // "attribute the parser cannot split"
// value is the raw text between the quotes, entity references unresolved.
class AttributeReader {
 public:
  explicit AttributeReader(std::string_view raw) : raw_(raw) {}
  bool next(std::string_view& name, std::string_view& value);
  bool failed() const { return failed_; }

 private:
  std::string_view raw_;
  size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace lumacel::xml
