#include "doc/package_source.h"

#include <optional>
#include <utility>
#include <vector>

#include "doc/file_metadata.h"
#include "locale/date_pattern.h"
#include "locale/system_patterns.h"
#include "xlsb/cell_looks_bin.h"
#include "xlsb/package_parts.h"
#include "xlsx/cell_looks.h"
#include "xlsx/shared_strings_xml.h"
#include "xlsx/sheet_reader.h"
#include "xlsx/styles.h"
#include "xlsx/workbook_part.h"

namespace lumacel {

namespace {

constexpr PackageForm kXmlForm{read_workbook_xml, read_styles_xml, read_sheet_xml,
                               read_shared_strings_xml};
constexpr PackageForm kBinaryForm{read_workbook_binary, read_styles_binary, read_sheet_binary,
                                  read_shared_strings_binary};

class PackageSource final : public SheetSource {
 public:
  // workbook: for a package decrypted into memory (package.held_file set),
  // the encrypted file on disk it came from, as opened.
  PackageSource(WorkbookPackage package, const PackageForm& form,
                std::optional<WorkbookFile> workbook)
      : form_(form), package_(std::move(package)), workbook_(std::move(workbook)) {
    shared_strings_ = start_shared_strings(package_, form_.read_strings);
    // The description is all the source keeps; each load opens the file
    // again itself.
    package_.archive = zip::Archive{};
  }

  uint64_t sheet_size(uint64_t sheet) const override {
    return sheet < package_.sheets.size() ? package_.sheets[sheet].part_size : 0;
  }

  std::shared_ptr<SharedStrings> shared_strings() const override { return shared_strings_; }

  bool decrypted() const override { return workbook_.has_value(); }

  ReadResult<void> load(uint64_t sheet, SheetState& state, FormatSlot& formats) override {
    // A decrypted package is read from memory, but the workbook on disk must
    // still be the one that was decrypted.
    if (workbook_) {
      auto now = read_file_identity(workbook_->path);
      if (!now || !(*now == workbook_->identity)) return fail(ReadError::file_changed());
    }
    // Fails with FileChanged when the file's size or time is not the one the
    // document was opened with.
    auto archive = reopen_archive(package_);
    if (!archive) return fail(std::move(archive).error());
    WorkbookPackage package = package_;
    package.archive = std::move(archive).value();

    LUMACEL_TRY(formats.build_once(
        [&]() -> ReadResult<FormatTable> {
          auto styles = form_.read_styles(package);
          if (!styles) return fail(std::move(styles).error());
          return resolve_style_formats(styles->xf_formats, styles->custom_formats,
                                       locale_date_pattern(), locale_system_patterns());
        },
        [&] {
          // Looks only change how cells are drawn: a style part they cannot
          // be read from still shows every value, unformatted.
          auto looks = read_looks(package);
          return LookTable(looks ? std::move(looks).value() : std::vector<CellLook>{});
        }));

    return stream_sheet(package, static_cast<uint32_t>(sheet), state);
  }

 private:
  const PackageForm& form_;
  WorkbookPackage package_;
  const std::optional<WorkbookFile> workbook_;
  std::shared_ptr<SharedStrings> shared_strings_;
};

}  // namespace

const PackageForm& xml_package_form() { return kXmlForm; }
const PackageForm& binary_package_form() { return kBinaryForm; }
const PackageForm& form_of(const WorkbookPackage& package) {
  return package.binary ? kBinaryForm : kXmlForm;
}

ReadResult<WorkbookPackage> open_package(std::shared_ptr<const FileHandle> file,
                                         const FileIdentity& identity, std::string path) {
  auto layout = open_package_layout(std::move(file), identity, std::move(path));
  if (!layout) return fail(std::move(layout).error());
  WorkbookPackage package = std::move(layout).value();
  auto active_tab = form_of(package).read_workbook(package);
  if (!active_tab) return fail(std::move(active_tab).error());
  complete_listing(package, *active_tab);
  return package;
}

ReadResult<WorkbookPackage> open_package(const std::string& path) {
  auto file = FileHandle::open(path);
  if (!file) return fail(ReadError::io(std::move(file).error()));
  auto identity = file->identity();
  if (!identity) return fail(ReadError::io(std::move(identity).error()));
  return open_package(std::make_shared<const FileHandle>(std::move(file).value()), *identity,
                      path);
}

ReadResult<std::vector<CellLook>> read_looks(const WorkbookPackage& package) {
  // The theme part is XML in both forms; the style part is the package's own.
  if (!package.binary) return read_cell_looks(package);
  return read_cell_looks_binary(package, read_workbook_theme(package));
}

ReadResult<StyleTable> read_styles(const WorkbookPackage& package) {
  return form_of(package).read_styles(package);
}

ReadResult<void> read_sheet(const WorkbookPackage& package, uint32_t sheet_index,
                            SheetWriter& writer, const std::atomic<bool>& cancelled,
                            std::atomic<uint64_t>& bytes_done) {
  return form_of(package).read_sheet(package, sheet_index, writer, cancelled, bytes_done);
}

ReadResult<void> stream_sheet(const WorkbookPackage& package, uint32_t sheet_index,
                              SheetState& state) {
  return write_sheet(state, [&](SheetWriter& writer) {
    return read_sheet(package, sheet_index, writer, state.cancelled, state.bytes_done);
  });
}

std::shared_ptr<SharedStrings> start_shared_strings(const WorkbookPackage& package) {
  return start_shared_strings(package, form_of(package).read_strings);
}

std::unique_ptr<SheetSource> make_package_source(WorkbookPackage package,
                                                 std::optional<WorkbookFile> decrypted_from) {
  const PackageForm& form = form_of(package);
  return std::make_unique<PackageSource>(std::move(package), form, std::move(decrypted_from));
}

}  // namespace lumacel
