#include "xlsx/package.h"

#include <string_view>
#include <unordered_map>

#include "xlsb/workbook_bin.h"
#include "xlsx/part_reader.h"
#include "xlsx/relationships.h"
#include "xlsx/text_rules.h"

namespace lumacel {

namespace {

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Splits "xl/workbook.xml" into "xl" and "workbook.xml". A producer that
// stored its names with backslashes (XL\Workbook.XML) is split the same way,
// so its relationship part is found like anyone else's.
std::pair<std::string, std::string> split_folder(std::string_view part) {
  const size_t slash = part.find_last_of("/\\");
  if (slash == std::string_view::npos) return {std::string(), std::string(part)};
  return {std::string(part.substr(0, slash)), std::string(part.substr(slash + 1))};
}

struct FileAndArchive {
  FileIdentity identity;
  zip::Archive archive;
};

ReadResult<FileAndArchive> open_file_and_archive(const std::string& path) {
  auto file = FileHandle::open(path);
  if (!file) return fail(ReadError::io(std::move(file).error()));
  auto identity = file->identity();
  if (!identity) return fail(ReadError::io(std::move(identity).error()));
  auto shared = std::make_shared<const FileHandle>(std::move(file).value());
  auto archive = zip::Archive::open(shared, identity->size);
  if (!archive) return fail(ReadError::zip(std::move(archive).error()));
  return FileAndArchive{*identity, std::move(archive).value()};
}

// The workbook part: the package's officeDocument relationship when it leads
// to a stored part, else one of the two usual names.
ReadResult<std::string> find_workbook_part(const WorkbookPackage& package) {
  if (const auto rels = package.parts.lookup_part("_rels/.rels")) {
    auto relationships = read_relationships(package.archive, *rels);
    if (!relationships) return fail(std::move(relationships).error());
    for (const Relationship& rel : *relationships) {
      if (!ends_with(rel.rel_type, "/officeDocument")) continue;
      if (auto found = package.parts.lookup_part(resolve_target("", rel.target))) return *found;
      break;
    }
  }
  for (const char* name : {"xl/workbook.xml", "xl/workbook.bin"}) {
    if (auto found = package.parts.lookup_part(name)) return *found;
  }
  return fail(ReadError::parse("no workbook part"));
}

using RelationshipMap = std::unordered_map<std::string, std::string>;

// Reads the workbook's relationships: the style and shared-string parts and
// the id → part map that sheets refer to.
ReadResult<RelationshipMap> read_workbook_relationships(WorkbookPackage& package) {
  const auto split = split_folder(package.workbook_part);
  const std::string& folder = split.first;
  const std::string& file = split.second;
  const std::string rels_name =
      folder.empty() ? "_rels/" + file + ".rels" : folder + "/_rels/" + file + ".rels";
  const auto rels_part = package.parts.lookup_part(rels_name);
  if (!rels_part) return fail(ReadError::parse("workbook has no relationships"));
  auto relationships = read_relationships(package.archive, *rels_part);
  if (!relationships) return fail(std::move(relationships).error());

  RelationshipMap map;
  for (const Relationship& rel : *relationships) {
    const std::string resolved = resolve_target(folder, rel.target);
    auto stored = package.parts.lookup_part(resolved);
    if (ends_with(rel.rel_type, "/styles")) {
      package.styles_part = stored;
    } else if (ends_with(rel.rel_type, "/sharedStrings")) {
      package.shared_strings_part = stored;
    }
    map[rel.id] = stored ? *stored : resolved;
  }

  // Without a usable relationship, look for the conventional names beside the
  // workbook part, with its extension: xl/workbook.bin defaults to
  // xl/styles.bin and xl/sharedStrings.bin.
  const size_t dot = file.rfind('.');
  const std::string ext = dot == std::string::npos ? "xml" : file.substr(dot + 1);
  const auto default_part = [&](const char* stem) {
    const std::string name =
        folder.empty() ? std::string(stem) + "." + ext : folder + "/" + stem + "." + ext;
    return package.parts.lookup_part(name);
  };
  if (!package.styles_part) package.styles_part = default_part("styles");
  if (!package.shared_strings_part) package.shared_strings_part = default_part("sharedStrings");
  return map;
}

bool is_true_flag(std::string_view raw) { return raw == "true" || raw == "1"; }

// The XML workbook part: sheets, the date system and the active tab.
ReadResult<uint32_t> read_workbook_xml(WorkbookPackage& package, const RelationshipMap& rels) {
  uint32_t active_tab = 0;
  auto read = visit_elements(
      package.archive, package.workbook_part, [&](const xml::Event& event) -> ReadResult<bool> {
        if (event.type == xml::EventType::EndElement) return true;
        const std::string_view local = xml::local_name(event.name);
        xml::AttributeReader attrs(event.attributes);
        std::string_view name, value;
        if (local == "sheet") {
          std::optional<std::string> sheet_name, rel_id;
          SheetVisibility visibility = SheetVisibility::Visible;
          while (attrs.next(name, value)) {
            if (name == "name") {
              auto decoded = decode_attribute(value);
              if (!decoded) return fail(std::move(decoded).error());
              sheet_name = std::move(decoded).value();
            } else if (name == "state") {
              visibility = value == "veryHidden" ? SheetVisibility::VeryHidden
                           : value == "hidden"   ? SheetVisibility::Hidden
                                                 : SheetVisibility::Visible;
            } else if (name == "id" || ends_with(name, ":id")) {
              auto decoded = decode_attribute(value);
              if (!decoded) return fail(std::move(decoded).error());
              rel_id = std::move(decoded).value();
            }
          }
          if (attrs.failed()) return fail(ReadError::xml("attribute cannot be split"));
          if (!sheet_name) return fail(ReadError::parse("sheet without name"));
          if (!rel_id) return fail(ReadError::parse("sheet without id"));
          const auto part = rels.find(*rel_id);
          if (part == rels.end()) return fail(ReadError::parse("no part for " + *rel_id));
          package.sheets.push_back({std::move(*sheet_name), part->second, visibility, 0});
        } else if (local == "workbookPr") {
          while (attrs.next(name, value)) {
            if (name == "date1904") package.date1904 = is_true_flag(value);
          }
        } else if (local == "workbookView") {
          while (attrs.next(name, value)) {
            if (name != "activeTab") continue;
            auto tab = parse_count(value);
            if (!tab) return fail(std::move(tab).error());
            active_tab = *tab;
          }
        } else {
          return true;
        }
        if (attrs.failed()) return fail(ReadError::xml("attribute cannot be split"));
        return true;
      });
  if (!read) return fail(std::move(read).error());
  return active_tab;
}

// The binary workbook part: the same sheets, date system and active tab.
ReadResult<uint32_t> read_workbook_binary(WorkbookPackage& package, const RelationshipMap& rels) {
  auto source = open_part(package.archive, package.workbook_part);
  if (!source) return fail(std::move(source).error());
  auto workbook = read_workbook_bin(*source);
  if (!workbook) return fail(std::move(workbook).error());
  for (BinarySheet& sheet : workbook->sheets) {
    const auto part = rels.find(sheet.relationship_id);
    if (part == rels.end()) return fail(ReadError::parse("no part for " + sheet.relationship_id));
    package.sheets.push_back({std::move(sheet.name), part->second, sheet.visibility, 0});
  }
  package.date1904 = workbook->date1904;
  return workbook->active_tab;
}

}  // namespace

ReadResult<WorkbookPackage> open_package(const std::string& path) {
  auto opened = open_file_and_archive(path);
  if (!opened) return fail(std::move(opened).error());

  WorkbookPackage package;
  package.path = path;
  package.identity = opened->identity;
  package.archive = std::move(opened->archive);
  std::vector<std::string_view> names;
  names.reserve(package.archive.entries().size());
  for (const zip::Entry& entry : package.archive.entries()) names.push_back(entry.name);
  package.parts = PartIndex(names);

  auto workbook_part = find_workbook_part(package);
  if (!workbook_part) return fail(std::move(workbook_part).error());
  package.workbook_part = std::move(workbook_part).value();

  auto rels = read_workbook_relationships(package);
  if (!rels) return fail(std::move(rels).error());

  package.binary = ends_with(lower_case(package.workbook_part), ".bin");
  auto active_tab = package.binary ? read_workbook_binary(package, *rels)
                                   : read_workbook_xml(package, *rels);
  if (!active_tab) return fail(std::move(active_tab).error());

  for (SheetEntry& sheet : package.sheets) {
    // A part that cannot be opened is listed with size 0; loading that sheet
    // then fails with the ZIP reader's text.
    auto reader = package.archive.open_entry(sheet.part);
    sheet.part_size = reader ? reader->uncompressed_size() : 0;
  }
  package.active_sheet = *active_tab < package.sheets.size() ? *active_tab : 0;
  return package;
}

ReadResult<zip::Archive> reopen_archive(const std::string& path, const FileIdentity& expected) {
  auto file = FileHandle::open(path);
  if (!file) return fail(ReadError::io(std::move(file).error()));
  auto identity = file->identity();
  if (!identity) return fail(ReadError::io(std::move(identity).error()));
  if (!(*identity == expected)) return fail(ReadError::file_changed());
  auto shared = std::make_shared<const FileHandle>(std::move(file).value());
  auto archive = zip::Archive::open(shared, identity->size);
  if (!archive) return fail(ReadError::zip(std::move(archive).error()));
  return std::move(archive).value();
}

}  // namespace lumacel
