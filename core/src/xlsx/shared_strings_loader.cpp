#include "xlsx/shared_strings_loader.h"

#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "util/utf8.h"
#include "xlsb/shared_strings_bin.h"
#include "xlsx/part_reader.h"
#include "xlsx/text_rules.h"
#include "xml/xml_tokenizer.h"

namespace lumacel {

namespace {

constexpr size_t kBatchStrings = 4096;

struct LoaderInput {
  std::string path;
  FileIdentity identity;
  bool binary = false;
  std::optional<std::string> part;
};

// Parses the XML shared-string part into the pool. Returns ok when the part
// ended or the pool was stopped.
ReadResult<void> load_xml_strings(EntrySource& source, SharedStringPool& pool) {
  xml::Tokenizer tokenizer(source, kLargePartBuffer);
  std::string current;
  std::string batch_bytes;
  std::vector<uint32_t> batch_lengths;
  batch_lengths.reserve(kBatchStrings);
  uint64_t parsed = 0;
  bool collecting = false;
  uint32_t phonetic_depth = 0;

  // Appends one finished string to the batch, _xHHHH_ escapes decoded.
  const auto add_string = [&](std::string_view text) {
    const size_t before = batch_bytes.size();
    append_decoded_escapes(text, batch_bytes);
    batch_lengths.push_back(static_cast<uint32_t>(batch_bytes.size() - before));
    ++parsed;
  };

  xml::Event event;
  for (;;) {
    const xml::EventType type = tokenizer.next(event);
    switch (type) {
      case xml::EventType::StartElement: {
        const std::string_view name = xml::local_name(event.name);
        if (name == "si") {
          current.clear();
        } else if (name == "t") {
          if (phonetic_depth == 0) collecting = true;
        } else if (name == "rPh") {
          ++phonetic_depth;
        }
        break;
      }
      case xml::EventType::EmptyElement:
        if (xml::local_name(event.name) == "si") add_string("");
        break;
      case xml::EventType::EndElement: {
        const std::string_view name = xml::local_name(event.name);
        if (name == "t") {
          collecting = false;
        } else if (name == "rPh") {
          if (phonetic_depth > 0) --phonetic_depth;
        } else if (name == "si") {
          // Checked as UTF-8 as a whole: a character may arrive split
          // between two text events.
          if (!is_valid_utf8(current)) current = utf8_lossy(current);
          add_string(current);
        }
        break;
      }
      case xml::EventType::Text:
      case xml::EventType::CData:
        if (collecting) current.append(event.text);
        break;
      case xml::EventType::EntityRef:
        if (collecting) {
          auto resolved = resolve_entity(event.name, current);
          if (!resolved) {
            // The strings finished before the failure stay readable.
            if (!batch_lengths.empty()) pool.append_batch(batch_bytes, batch_lengths);
            return resolved;
          }
        }
        break;
      case xml::EventType::EndOfInput:
        if (!batch_lengths.empty()) pool.append_batch(batch_bytes, batch_lengths);
        return {};
      case xml::EventType::Error:
        if (!batch_lengths.empty()) pool.append_batch(batch_bytes, batch_lengths);
        return fail(ReadError::xml(tokenizer.error()));
    }
    if (batch_lengths.size() >= kBatchStrings) {
      pool.append_batch(batch_bytes, batch_lengths);
      if (!pool.wait_while_ahead(parsed)) return {};
    }
  }
}

// Parses the binary shared-string part into the pool; the strings read
// before the end (or a failure) go to the pool as the last batch.
ReadResult<void> load_binary_strings(EntrySource& source, SharedStringPool& pool) {
  StringBatch batch;
  auto result = read_shared_strings_bin(source, batch, pool);
  if (!batch.lengths.empty()) pool.append_batch(batch.bytes, batch.lengths);
  return result;
}

ReadResult<void> run_loader(const LoaderInput& input, SharedStringPool& pool) {
  if (!input.part) return {};
  if (!pool.wait_for_demand()) return {};
  auto archive = reopen_archive(input.path, input.identity);
  if (!archive) return fail(std::move(archive).error());
  auto source = open_part(*archive, *input.part);
  if (!source) return {};  // an unreadable part leaves the table empty, not failed
  return input.binary ? load_binary_strings(*source, pool) : load_xml_strings(*source, pool);
}

}  // namespace

std::shared_ptr<SharedStrings> start_shared_strings(const WorkbookPackage& package) {
  auto pool = std::make_shared<SharedStringPool>();
  LoaderInput input{package.path, package.identity, package.binary, package.shared_strings_part};
  try {
    std::thread([input = std::move(input), pool]() {
      auto result = run_loader(input, *pool);
      pool->finish_loading(result ? std::nullopt
                                  : std::optional<std::string>(result.error().text()));
    }).detach();
  } catch (const std::system_error& error) {
    // No thread, no strings: shared-string cells then show the error.
    pool->finish_loading(ReadError::io(error.what()).text());
  }
  return std::make_shared<SharedStrings>(pool);
}

}  // namespace lumacel
