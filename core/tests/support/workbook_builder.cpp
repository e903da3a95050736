/*
 * Collects sheets, strings, styles and settings through chained setters, and writes XML for the
 * package only when parts() runs. There the workbook part and its relationships grow side by side,
 * so that each sheet's entry, relationship and part name share one number. Overrides are applied
 * last, and build() zips the result. Neither parts() nor build() changes the builder, so a test
 * can build, alter a setting and build again.
 */
#include "support/workbook_builder.h"

#include "support/zip_writer.h"

namespace lumacel::testing {

namespace {

constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kPkgRel = "http://schemas.openxmlformats.org/package/2006/relationships";

}  // namespace

// Goes through the input once, so the ampersands it writes are not escaped again. Apostrophes pass
// unchanged, which is enough because the attributes written here use double quotes.
std::string xml_escape(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// The rows go in as raw XML, without escaping, so cell text with special characters must be
// escaped by the caller.
WorkbookBuilder& WorkbookBuilder::sheet(std::string name, std::string rows, std::string state) {
  std::string xml = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"") +
                    kMain + "\" xmlns:r=\"" + kRel + "\"><sheetData>" + rows +
                    "</sheetData></worksheet>";
  return sheet_part(std::move(name), std::move(xml), std::move(state));
}

WorkbookBuilder& WorkbookBuilder::sheet_part(std::string name, std::string worksheet_xml,
                                             std::string state) {
  sheets_.push_back({std::move(name), std::move(worksheet_xml), std::move(state)});
  return *this;
}

// Replaces any earlier list. Even an empty list sets the optional, so the part is then written
// with no items.
WorkbookBuilder& WorkbookBuilder::shared_strings(std::vector<std::string> strings) {
  shared_strings_ = std::move(strings);
  return *this;
}

WorkbookBuilder& WorkbookBuilder::styles(std::vector<unsigned> xf_format_ids,
                                         std::map<unsigned, std::string> custom_formats) {
  styles_ = std::make_pair(std::move(xf_format_ids), std::move(custom_formats));
  return *this;
}

WorkbookBuilder& WorkbookBuilder::date1904(bool on) {
  date1904_ = on;
  return *this;
}

WorkbookBuilder& WorkbookBuilder::active_tab(unsigned tab) {
  active_tab_ = tab;
  return *this;
}

// Keyed by part name, so the last call of part() or remove() for a name decides.
WorkbookBuilder& WorkbookBuilder::part(std::string name, std::string content) {
  overrides_[std::move(name)] = std::move(content);
  return *this;
}

WorkbookBuilder& WorkbookBuilder::remove(std::string name) {
  // An empty optional marks the part for removal, as opposed to an empty string, which keeps a
  // part with no content.
  overrides_[std::move(name)] = std::nullopt;
  return *this;
}

std::map<std::string, std::string> WorkbookBuilder::parts() const {
  std::map<std::string, std::string> parts;
  parts["[Content_Types].xml"] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
  parts["_rels/.rels"] = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"") +
                         kPkgRel + "\"><Relationship Id=\"rId1\" Type=\"" + kRel +
                         "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";

  std::string workbook = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"") +
                         kMain + "\" xmlns:r=\"" + kRel + "\">";
  if (date1904_) workbook += "<workbookPr date1904=\"1\"/>";
  if (active_tab_) {
    workbook += "<bookViews><workbookView activeTab=\"" + std::to_string(*active_tab_) +
                "\"/></bookViews>";
  }
  workbook += "<sheets>";
  std::string rels = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"") +
                     kPkgRel + "\">";
  for (size_t i = 0; i < sheets_.size(); ++i) {
    // The first sheet becomes rId1, sheetId 1 and sheet1.xml. The r:id here must equal the Id in
    // the relationship below, or the sheet entry would lead nowhere.
    const std::string n = std::to_string(i + 1);
    workbook += "<sheet name=\"" + xml_escape(sheets_[i].name) + "\" sheetId=\"" + n + "\"";
    // A visible sheet gets no state attribute; any other state is copied as given.
    if (!sheets_[i].state.empty()) workbook += " state=\"" + sheets_[i].state + "\"";
    workbook += " r:id=\"rId" + n + "\"/>";
    rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + kRel +
            "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    parts["xl/worksheets/sheet" + n + ".xml"] = sheets_[i].xml;
  }
  workbook += "</sheets></workbook>";
  if (shared_strings_) {
    // The Id has no number, so it cannot clash with a sheet's rId.
    rels += std::string("<Relationship Id=\"rIdSST\" Type=\"") + kRel +
            "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    std::string sst = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"") + kMain + "\">";
    // The preserve attribute keeps leading and trailing spaces of a string significant. A string's
    // position in the list is the index that cells use.
    for (const std::string& s : *shared_strings_) sst += "<si><t xml:space=\"preserve\">" + xml_escape(s) + "</t></si>";
    sst += "</sst>";
    parts["xl/sharedStrings.xml"] = sst;
  }
  if (styles_) {
    rels += std::string("<Relationship Id=\"rIdStyles\" Type=\"") + kRel +
            "/styles\" Target=\"styles.xml\"/>";
    std::string styles = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"") +
                         kMain + "\">";
    // The numFmts element is left out when there are no custom codes.
    if (!styles_->second.empty()) {
      styles += "<numFmts>";
      for (const auto& [id, code] : styles_->second) {
        styles += "<numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"" +
                  xml_escape(code) + "\"/>";
      }
      styles += "</numFmts>";
    }
    styles += "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\"/></cellStyleXfs><cellXfs>";
    // A cell's style index is a position in this list: with ids 0 and 14, style 1 means format 14.
    // The single entry in cellStyleXfs above is not counted.
    for (const unsigned id : styles_->first) styles += "<xf numFmtId=\"" + std::to_string(id) + "\"/>";
    styles += "</cellXfs></styleSheet>";
    parts["xl/styles.xml"] = styles;
  }
  rels += "</Relationships>";
  parts["xl/workbook.xml"] = workbook;
  parts["xl/_rels/workbook.xml.rels"] = rels;

  // Runs after all generated parts are in place, so it can replace or drop any of them; erasing a
  // name that is not there does nothing.
  for (const auto& [name, content] : overrides_) {
    if (content) {
      parts[name] = *content;
    } else {
      parts.erase(name);
    }
  }
  return parts;
}

std::string WorkbookBuilder::build() const {
  ZipWriter zip;
  // Entries follow the map's name order, which puts [Content_Types].xml ahead of _rels and xl.
  for (const auto& [name, content] : parts()) zip.add(name, content, Compression::Deflate);
  return zip.finish();
}

}  // namespace lumacel::testing
