// Builds small .xlsx packages in memory for tests: a workbook of named sheets
// with their sheetData rows written as XML, plus optional shared strings and
// styles. Every part can be replaced or removed to build faulty packages.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lumacel::testing {

class WorkbookBuilder {
 public:
  // Adds a sheet whose worksheet part holds <sheetData>rows</sheetData>.
  // state: "" (visible), "hidden" or "veryHidden".
  WorkbookBuilder& sheet(std::string name, std::string rows, std::string state = "");
  // Adds a sheet with a whole worksheet part of our choosing.
  WorkbookBuilder& sheet_part(std::string name, std::string worksheet_xml, std::string state = "");
  WorkbookBuilder& shared_strings(std::vector<std::string> strings);
  // The <cellXfs> numFmtIds and custom <numFmt> codes of the style part.
  WorkbookBuilder& styles(std::vector<unsigned> xf_format_ids,
                          std::map<unsigned, std::string> custom_formats = {});
  WorkbookBuilder& date1904(bool on = true);
  WorkbookBuilder& active_tab(unsigned tab);

  // Overrides a part's content (or adds a part), or removes it.
  WorkbookBuilder& part(std::string name, std::string content);
  WorkbookBuilder& remove(std::string name);

  // The parts, after overrides.
  std::map<std::string, std::string> parts() const;
  // The package as ZIP bytes (entries deflated).
  std::string build() const;

 private:
  struct Sheet {
    std::string name;
    std::string xml;
    std::string state;
  };
  std::vector<Sheet> sheets_;
  std::optional<std::vector<std::string>> shared_strings_;
  std::optional<std::pair<std::vector<unsigned>, std::map<unsigned, std::string>>> styles_;
  bool date1904_ = false;
  std::optional<unsigned> active_tab_;
  std::map<std::string, std::optional<std::string>> overrides_;
};

// Escapes &, <, > and " for XML text and attribute values.
std::string xml_escape(const std::string& text);

}  // namespace lumacel::testing
