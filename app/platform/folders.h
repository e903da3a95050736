// The per-user folders, after the XDG base directories, each with a
// sub-folder named by the application identifier:
//   roaming (settings that follow the user): $XDG_CONFIG_HOME or ~/.config
//   local (this machine only):               $XDG_STATE_HOME or ~/.local/state
// Folders are only named here; they are created on first write.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "util/result.h"

namespace lumacel::host {

inline constexpr const char* kApplicationId = "io.lumacel.reader";

using FolderResult = Result<std::filesystem::path, std::string>;

// Reads an environment variable; nullptr when unset.
using EnvLookup = std::function<const char*(const char*)>;

struct AppFolders {
  FolderResult roaming;
  FolderResult local;
};

// The folders from the given environment (the process's when omitted).
AppFolders resolve_app_folders(const EnvLookup& env);
AppFolders resolve_app_folders();

}  // namespace lumacel::host
