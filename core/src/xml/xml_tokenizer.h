// XML pull tokenizer for workbook parts.
//
// Reports start, empty and end elements (with their raw attribute bytes),
// character data, CDATA and entity references. Entity references are reported
// as their own events and never resolved here: callers resolve them with
// resolve_entity, so no declared entity can ever expand. The XML declaration,
// comments, processing instructions and DOCTYPE (internal subset included) are
// skipped. End tags must match their start tags.
//
// A document in UTF-16 (a byte-order mark, or "<" as a 16-bit unit at its
// start) is read through a decoder into UTF-8; UTF-8 input is read as it
// stands.
//
// Input arrives through a Source into one refillable buffer; events are views
// into that buffer, valid until the next call to next(). Character data and
// CDATA longer than the buffer arrive as several consecutive events, and
// comments and processing instructions of any length stream through it; a
// tag is always whole, and the buffer grows for a tag larger than itself up
// to kMaxTagSize, past which the input is refused.
//
// Well-formedness is checked where it is cheap and matters: end tags match,
// nothing is left open at the end, one root element. Text outside the root
// element is ignored, as sloppy producers write some. Attribute syntax is
// checked only when the attributes are read (AttributeReader).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"
#include "xml/byte_scan.h"
#include "xml/open_elements.h"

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
  // A single tag (or entity reference, or DOCTYPE) may grow the buffer up to
  // this size; a larger one is refused with an error.
  static constexpr size_t kMaxTagSize = size_t{16} << 20;
  // Elements may nest this deep, and the names of the open elements take at
  // most kMaxTagSize bytes in all, so that a small compressed part cannot
  // make the tokenizer hold gigabytes of names.
  static constexpr size_t kMaxDepth = 10000;

  // buffer_size: the initial read buffer (8 KiB for small parts, 256 KiB for
  // worksheets and shared strings); at least 16 bytes are used.
  Tokenizer(Source& source, size_t buffer_size);

  // The next event. After EndOfInput or Error every further call returns the
  // same. EndOfInput with elements still open is an error.
  //
  // Character data and CDATA are reported only inside the root element; text
  // before or after it (whitespace, a byte-order mark) is skipped. Text and
  // CDATA may arrive in several consecutive events, but never split inside a
  // UTF-8 sequence, so each piece can be decoded on its own.
  // Inline: the fast paths for short tags, matching end tags and text are
  // the product's hottest loop; everything else is in step().
  EventType next(Event& event);

  // The error text after next() returned Error, e.g.
  // "mismatched end tag </b> at byte 1234". A Source's own error text is
  // passed through unchanged.
  const std::string& error() const { return error_; }

  // Bytes of input consumed so far.
  uint64_t offset() const { return consumed_before_ + begin_; }

  // Direct access for a reader that recognises its most common constructs
  // itself, without an event each. peek returns the unconsumed input, read
  // further first when fewer than want bytes are buffered and more fit
  // without growing the buffer; it is empty unless the tokenizer stands
  // between markup. skip consumes n of those bytes, which must be whole,
  // balanced elements (or text the caller has handled), so that the open
  // elements stay as they were.
  std::string_view peek(size_t want);
  void skip(size_t n) { begin_ += n; }
  // The qualified name of the innermost open element (empty at the top
  // level), so that such a reader can tell which end tag may follow.
  std::string_view open_element() const { return open_.innermost(); }

 private:
  enum class Mode : uint8_t {
    Content,  // between markup: the common state
    CData,    // inside <![CDATA[ ... ]]>, content not yet reported
    Comment,  // inside <!-- ... -->
    Pi,       // inside <? ... ?>
    Done,     // EndOfInput reported
    Failed,   // Error reported
  };
  enum class Fill : uint8_t { Data, Eof, Failed };

  // Each step either fills event and returns true, or consumes input (or
  // reads more of it) and returns false to let next() go on.
  bool fail(Event& event, std::string message);
  bool fail_at(Event& event, std::string_view what, uint64_t at);
  bool step(Event& event);
  bool in_special(Event& event);
  bool at_end_of_buffer(Event& event);
  bool text(Event& event);
  bool entity(Event& event);
  bool start_tag(Event& event);
  bool end_tag(Event& event);
  bool bang(Event& event);
  bool doctype(Event& event);

  // Makes room and reads until the buffer is full or the input ends, growing
  // the buffer (up to kMaxTagSize) when it is already full of unconsumed
  // bytes.
  Fill fill_more();
  // fill_more() for a construct (starting at begin_) that is not complete
  // yet, in the steps' own terms: false when more bytes arrived (retry), true
  // when none can arrive (event then holds the error "{what} at byte N").
  bool more_or_fail(Event& event, std::string_view what);
  // More input can arrive without growing the buffer.
  bool can_refill_in_place() const { return !eof_ && (begin_ > 0 || end_ < capacity_); }

  void emit_start(Event& event, const char* p, const char* close);
  void pop_element();
  static void set_element(Event& event, EventType type, std::string_view name,
                          std::string_view attributes) {
    event.type = type;
    event.name = name;
    event.attributes = attributes;
    event.text = {};
  }
  static void set_text(Event& event, EventType type, std::string_view text) {
    event.type = type;
    event.name = {};
    event.attributes = {};
    event.text = text;
  }
  size_t depth() const { return open_.depth(); }

  char* data() { return buffer_.data(); }

  // Switches to reading through a UTF-16 decoder when the first bytes read
  // show a UTF-16 document (utf16_source.h); answers whether it did.
  bool decode_utf16();

  Source* source_;
  std::unique_ptr<Source> decoded_;  // the UTF-16 decoder over the caller's source
  bool sniffed_ = false;             // the first bytes were looked at
  std::vector<char> buffer_;      // capacity_ data bytes plus scan padding
  size_t capacity_ = 0;
  size_t begin_ = 0;              // first unconsumed byte in buffer_
  size_t end_ = 0;                // one past the last valid byte in buffer_
  uint64_t consumed_before_ = 0;  // input offset of buffer_[0]
  uint64_t special_start_ = 0;    // input offset of the open CDATA/comment/PI
  Mode mode_ = Mode::Content;
  bool eof_ = false;
  bool root_closed_ = false;      // the root element has ended
  OpenElements open_;
  std::string error_;
};

LUMACEL_XML_HOT EventType Tokenizer::next(Event& event) {
  for (;;) {
    if (mode_ != Mode::Content) [[unlikely]] {
      if (in_special(event)) return event.type;
      continue;
    }
    const char* p = data() + begin_;
    const char* end = data() + end_;
    if (end - p >= 2 && *p == '<') {
      const char c = p[1];
      if (c == '/') {
        const size_t length = open_.innermost().size();
        if (depth() > 0 && static_cast<size_t>(end - p) >= length + 3 && p[length + 2] == '>' &&
            open_.innermost_starts(p + 2)) {
          set_element(event, EventType::EndElement, std::string_view(p + 2, length), {});
          begin_ += length + 3;
          pop_element();
          return EventType::EndElement;
        }
      } else if (c != '!' && c != '?' && !scan::ends_name(c) && depth() > 0 &&
                 depth() < kMaxDepth) {
        const char* close;
        if (scan::short_tag(p, end, close)) {
          emit_start(event, p, close);
          return event.type;
        }
      }
    } else if (p < end && *p != '<' && *p != '&' && depth() > 0) {
      const char* stop = scan::find_either(p + 1, end, '<', '&');
      if (stop != end) {
        set_text(event, EventType::Text, std::string_view(p, static_cast<size_t>(stop - p)));
        begin_ = static_cast<size_t>(stop - data());
        return EventType::Text;
      }
    }
    if (step(event)) return event.type;
  }
}

// The start or empty element of the tag [p, close], whose name (checked not
// to be empty) starts at p + 1.
LUMACEL_XML_HOT void Tokenizer::emit_start(Event& event, const char* p, const char* close) {
  const char* name_end = p + 1;
  while (!scan::ends_name(*name_end)) ++name_end;
  const bool empty = close[-1] == '/' && close - 1 >= name_end;
  const std::string_view name(p + 1, static_cast<size_t>(name_end - p - 1));
  set_element(event, empty ? EventType::EmptyElement : EventType::StartElement, name,
              std::string_view(name_end, static_cast<size_t>(close - name_end - empty)));
  begin_ = static_cast<size_t>(close + 1 - data());
  if (empty) {
    if (depth() == 0) root_closed_ = true;
  } else {
    open_.push(name);
  }
}

LUMACEL_XML_HOT void Tokenizer::pop_element() {
  open_.pop();
  if (open_.depth() == 0) root_closed_ = true;
}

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
// Each attribute is name, optional whitespace, '=', optional whitespace and a
// value in single or double quotes. Anything else (a name without a value, a
// missing quote, a quote or '<' inside a name) stops the walk with failed().
// Whitespace is any byte up to ' ' (control bytes cannot appear in names).
class AttributeReader {
 public:
  explicit AttributeReader(std::string_view raw) : raw_(raw) {}
  bool next(std::string_view& name, std::string_view& value);
  bool failed() const { return failed_; }

 private:
  // How a byte may appear in an attribute name.
  enum Kind : uint8_t { kNameByte, kSpace, kEquals, kNotInName };
  static constexpr std::array<uint8_t, 256> kKinds = [] {
    std::array<uint8_t, 256> kinds{};
    for (int c = 0; c <= ' '; ++c) kinds[static_cast<size_t>(c)] = kSpace;
    kinds['='] = kEquals;
    kinds['"'] = kinds['\''] = kinds['<'] = kinds['>'] = kNotInName;
    return kinds;
  }();
  static uint8_t kind(char c) { return kKinds[static_cast<uint8_t>(c)]; }
  static bool is_space(char c) { return static_cast<uint8_t>(c) <= ' '; }

  bool stop() {
    failed_ = true;
    pos_ = raw_.size();
    return false;
  }

  std::string_view raw_;
  size_t pos_ = 0;
  bool failed_ = false;
};

// Inline: the worksheet reader calls this for every cell.
LUMACEL_XML_HOT bool AttributeReader::next(std::string_view& name, std::string_view& value) {
  const char* const data = raw_.data();
  const size_t size = raw_.size();
  size_t i = pos_;
  while (i < size && is_space(data[i])) ++i;
  if (i == size) {
    pos_ = size;
    return false;
  }
  const size_t name_begin = i;
  while (i < size && kind(data[i]) == kNameByte) ++i;
  if (i == name_begin || (i < size && kind(data[i]) == kNotInName)) return stop();
  name = std::string_view(data + name_begin, i - name_begin);
  while (i < size && is_space(data[i])) ++i;
  if (i == size || data[i] != '=') return stop();
  ++i;
  while (i < size && is_space(data[i])) ++i;
  if (i == size || (data[i] != '"' && data[i] != '\'')) return stop();
  const char quote = data[i];
  const size_t value_begin = ++i;
  while (i < size && data[i] != quote) ++i;  // values are short: no library call
  if (i == size) return stop();
  value = std::string_view(data + value_begin, i - value_begin);
  pos_ = i + 1;
  return true;
}

}  // namespace lumacel::xml
