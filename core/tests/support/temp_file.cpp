/*
 * Gives tests files with names of their own, deleted with the object that made them, and lists
 * corpus files for tests that can do without them.
 */
#include "support/temp_file.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>

namespace lumacel::testing {

namespace {

// Atomic, so objects made on different threads get different numbers; the process id in the name
// separates test processes running at once.
std::atomic<unsigned> g_next_temp_id{0};

}  // namespace

TempFile::TempFile(std::string_view bytes, std::string_view suffix) {
  const auto dir = std::filesystem::temp_directory_path();
  path_ = (dir / ("lumacel-test-" + std::to_string(::getpid()) + "-" +
                  std::to_string(g_next_temp_id.fetch_add(1)) + std::string(suffix)))
              .string();
  rewrite(bytes);
}

TempFile::~TempFile() {
  // With an error_code, remove() reports a failure here instead of throwing from the destructor.
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

void TempFile::rewrite(std::string_view bytes) const {
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::filesystem::path corpus_dir() {
#ifdef LUMACEL_CORPUS_DIR
  const std::filesystem::path dir(LUMACEL_CORPUS_DIR);
  if (std::filesystem::is_directory(dir)) return dir;
#endif
  return {};
}

std::vector<std::filesystem::path> corpus_files(std::string_view folder) {
  std::vector<std::filesystem::path> files;
  const auto root = corpus_dir();
  if (root.empty()) return files;
  const auto dir = root / folder;
  if (!std::filesystem::is_directory(dir)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  // Directory iteration has no specified order; sorting keeps runs comparable.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace lumacel::testing
