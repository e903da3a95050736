// Throughput of the XML tokenizer over worksheet-like XML held in memory
// (about 100 MB of rows of <c r="B12" s="3" t="s"><v>1234</v></c> cells).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "xml/xml_tokenizer.h"

namespace {

using lumacel::xml::AttributeReader;
using lumacel::xml::Event;
using lumacel::xml::EventType;
using lumacel::xml::MemorySource;
using lumacel::xml::Tokenizer;

constexpr size_t kSheetBuffer = 256 << 10;
constexpr size_t kTargetBytes = 100 << 20;

std::string column_name(uint32_t col) {
  std::string name;
  for (++col; col > 0; col = (col - 1) / 26) name.insert(name.begin(), char('A' + (col - 1) % 26));
  return name;
}

// A mix close to what spreadsheet applications write: shared strings, plain
// numbers, styled numbers, a formula with its cached value.
const std::string& sheet_xml() {
  static const std::string xml = [] {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<dimension ref=\"A1:J1000000\"/><sheetData>";
    s.reserve(kTargetBytes + (1 << 20));
    for (uint32_t row = 1; s.size() < kTargetBytes; ++row) {
      const std::string r = std::to_string(row);
      s += "<row r=\"" + r + "\" spans=\"1:10\">";
      for (uint32_t col = 0; col < 10; ++col) {
        const std::string ref = column_name(col) + r;
        switch (col % 5) {
          case 0:
          case 1:
            s += "<c r=\"" + ref + "\" s=\"3\" t=\"s\"><v>" + std::to_string(row * 7 + col) +
                 "</v></c>";
            break;
          case 2:
            s += "<c r=\"" + ref + "\"><v>" + std::to_string(row * 13) + ".25</v></c>";
            break;
          case 3:
            s += "<c r=\"" + ref + "\" s=\"1\"><v>" + std::to_string(row % 1000) + "</v></c>";
            break;
          default:
            s += "<c r=\"" + ref + "\" s=\"2\"><f>C" + r + "*2</f><v>" +
                 std::to_string(row * 26) + ".5</v></c>";
            break;
        }
      }
      s += "</row>";
    }
    s += "</sheetData><pageMargins left=\"0.7\" right=\"0.7\"/></worksheet>";
    return s;
  }();
  return xml;
}

// A shared-string part: short texts, some rich text runs, some entities.
const std::string& shared_strings_xml() {
  static const std::string xml = [] {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    s.reserve(kTargetBytes + (1 << 20));
    for (uint32_t i = 0; s.size() < kTargetBytes; ++i) {
      const std::string n = std::to_string(i);
      switch (i % 4) {
        case 0:
          s += "<si><t>Customer name " + n + "</t></si>";
          break;
        case 1:
          s += "<si><t xml:space=\"preserve\">Invoice " + n +
               " for R&amp;D, due in 30 days </t></si>";
          break;
        case 2:
          s += "<si><r><rPr><b/><sz val=\"11\"/></rPr><t>Bold </t></r><r><t>plain " + n +
               "</t></r></si>";
          break;
        default:
          s += "<si><t>Stra\xC3\x9F" "e " + n + " \xE2\x82\xAC</t></si>";
          break;
      }
    }
    s += "</sst>";
    return s;
  }();
  return xml;
}

void count_events(benchmark::State& state, const std::string& xml) {
  uint64_t events = 0;
  for (auto _ : state) {
    MemorySource source(xml);
    Tokenizer tokenizer(source, kSheetBuffer);
    Event event;
    EventType type;
    while ((type = tokenizer.next(event)) != EventType::EndOfInput) {
      if (type == EventType::Error) {
        state.SkipWithError(tokenizer.error().c_str());
        return;
      }
      ++events;
    }
    benchmark::DoNotOptimize(events);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
  state.counters["events"] = benchmark::Counter(static_cast<double>(events),
                                                benchmark::Counter::kIsRate);
}

void BM_TokenizeSheet(benchmark::State& state) { count_events(state, sheet_xml()); }
BENCHMARK(BM_TokenizeSheet)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_TokenizeSharedStrings(benchmark::State& state) {
  count_events(state, shared_strings_xml());
}
BENCHMARK(BM_TokenizeSharedStrings)->Unit(benchmark::kMillisecond)->MinTime(3);

// The same, also splitting every element's attributes as the worksheet
// reader does.
void BM_TokenizeSheetWithAttributes(benchmark::State& state) {
  const std::string& xml = sheet_xml();
  uint64_t attributes = 0;
  for (auto _ : state) {
    MemorySource source(xml);
    Tokenizer tokenizer(source, kSheetBuffer);
    Event event;
    EventType type;
    while ((type = tokenizer.next(event)) != EventType::EndOfInput) {
      if (type == EventType::Error) {
        state.SkipWithError(tokenizer.error().c_str());
        return;
      }
      if (type == EventType::StartElement || type == EventType::EmptyElement) {
        AttributeReader reader(event.attributes);
        std::string_view name, value;
        while (reader.next(name, value)) attributes += value.size();
      }
    }
    benchmark::DoNotOptimize(attributes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_TokenizeSheetWithAttributes)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
