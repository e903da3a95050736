// Test helpers for files on disk: a file removed when the test ends, and the
// folder of real workbooks from other producers.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lumacel::testing {

class TempFile {
 public:
  // Creates a new file holding bytes under the system's temporary folder.
  explicit TempFile(std::string_view bytes, std::string_view suffix = ".xlsx");
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();

  const std::string& path() const { return path_; }
  // Replaces the file's content (same path).
  void rewrite(std::string_view bytes) const;

 private:
  std::string path_;
};

// The shared corpus of real workbooks, or an empty path when it is absent.
std::filesystem::path corpus_dir();

// Every regular file under corpus_dir()/folder, sorted by name.
std::vector<std::filesystem::path> corpus_files(std::string_view folder);

}  // namespace lumacel::testing
