// The recent-files list in "recent.json": loaded fresh on every use, recorded
// when a workbook opens (remove the same path, put the entry first, keep 12)
// and written atomically through "recent.tmp" beside it, so a reader sees the
// old or the new list, never half of one. Recordings of one process are
// serialised, so two opens finishing together both end up in the list.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "recent/recent_entry.h"
#include "util/result.h"

namespace lumacel::host {

class RecentFiles {
 public:
  // The path of "recent.json", or why it could not be resolved.
  using Location = Result<std::filesystem::path, std::string>;

  explicit RecentFiles(Location file) : file_(std::move(file)) {}

  // The stored list; a missing, unreadable or malformed file reads as empty.
  // Fails only when the folder could not be resolved.
  Result<std::vector<Recent>, std::string> load() const;

  // Records an opened file and returns the new list; on a write failure the
  // old file stays as it was.
  Result<std::vector<Recent>, std::string> record(Recent entry);

 private:
  Location file_;
  std::mutex record_mutex_;
};

// The list in a "recent.json" file (empty when unreadable or malformed).
std::vector<Recent> load_recent_file(const std::filesystem::path& file);

// Writes text to the file through "<stem>.tmp" and a rename; creates the
// folder first.
Result<void, std::string> write_file_atomically(const std::filesystem::path& file,
                                                const std::string& text);

}  // namespace lumacel::host
