// Reads a whole file into memory: small files of ours (the recent list, the
// page in development, the process's command line).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace lumacel::host {

// The file's bytes; nothing when it cannot be opened or read.
std::optional<std::string> read_whole_file(const std::filesystem::path& file);

}  // namespace lumacel::host
