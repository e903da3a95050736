/*
 * Opening an archive loads the whole directory into entries_ and sorts an index over it, so find
 * needs no file access. Entry data is left alone until open_entry, which refuses what the reader
 * cannot handle and has the local header checked before it builds a reader. Each reader shares
 * ownership of the file, so it can outlive the Archive.
 */
#include "zip/zip_archive.h"

#include <algorithm>

#include "zip/central_directory.h"
#include "zip/end_records.h"
#include "zip/entry_stream.h"
#include "zip/file_reads.h"
#include "zip/local_header.h"
#include "zip/zip_format.h"

namespace lumacel::zip {

Result<Archive, std::string> Archive::open(std::shared_ptr<const FileHandle> file,
                                           uint64_t file_size) {
  if (!file || !file->is_open()) return fail(std::string("no open file"));
  auto location = locate_directory(*file, file_size);
  if (!location) return fail(std::move(location).error());

  // locate_directory has checked the size against the file.
  std::vector<uint8_t> directory(static_cast<size_t>(location->size));
  LUMACEL_TRY(read_exact(*file, location->offset, directory));
  auto entries = parse_central_directory(directory, location->entry_count);
  if (!entries) return fail(std::move(entries).error());

  Archive archive;
  archive.file_ = std::move(file);
  archive.file_size_ = file_size;
  archive.entries_ = std::move(entries).value();
  archive.by_name_.resize(archive.entries_.size());
  for (size_t i = 0; i < archive.by_name_.size(); ++i) archive.by_name_[i] = i;
  const auto& all = archive.entries_;
  // Sorting indices leaves entries_ in directory order, and a stable sort keeps repeated names in
  // that order too. Names b, a, b give 1, 0, 2, so find("b") steps back from the end to index 2,
  // the later entry.
  std::stable_sort(archive.by_name_.begin(), archive.by_name_.end(),
                   [&all](size_t a, size_t b) { return all[a].name < all[b].name; });
  return archive;
}

const Entry* Archive::find(std::string_view exact_name) const {
  // The last of the equal names is the one a later write put there.
  const auto after = std::upper_bound(
      by_name_.begin(), by_name_.end(), exact_name,
      [this](std::string_view name, size_t index) { return name < entries_[index].name; });
  // Either there are no entries or every name sorts after exact_name, so there is no element to
  // step back to.
  if (after == by_name_.begin()) return nullptr;
  const Entry& candidate = entries_[*(after - 1)];
  return candidate.name == exact_name ? &candidate : nullptr;
}

Result<EntryReader, std::string> Archive::open_entry(std::string_view exact_name) const {
  const Entry* entry = find(exact_name);
  if (!entry) return fail("no entry named " + std::string(exact_name));
  return open_entry(*entry);
}

Result<EntryReader, std::string> Archive::open_entry(const Entry& entry) const {
  using namespace format;
  if (!file_) return fail(std::string("no open file"));
  if (entry.flags & kFlagEncrypted) return fail(std::string("entry is encrypted"));
  if (entry.method != kMethodStored && entry.method != kMethodDeflated) {
    return fail("unsupported compression method " + std::to_string(entry.method));
  }
  // The stored path reads uncompressed_size bytes, while locate_entry_data checks compressed_size
  // against the file; equal sizes let that one check cover the reads.
  if (entry.method == kMethodStored && entry.compressed_size != entry.uncompressed_size) {
    return fail(std::string("stored entry sizes differ"));
  }
  auto data_offset = locate_entry_data(*file_, file_size_, entry);
  if (!data_offset) return fail(std::move(data_offset).error());
  return make_entry_reader(file_, *data_offset, entry);
}

}  // namespace lumacel::zip
