#include "platform/folders.h"

#include <cstdlib>

namespace lumacel::host {

namespace {

// $variable when it is an absolute path (the XDG rule: relative values are
// ignored), else $HOME joined with fallback.
FolderResult base_folder(const EnvLookup& env, const char* variable, const char* fallback) {
  const char* value = env(variable);
  if (value != nullptr && value[0] == '/') return std::filesystem::path(value);
  const char* home = env("HOME");
  if (home != nullptr && home[0] == '/') return std::filesystem::path(home) / fallback;
  return fail(std::string("cannot find the user's folders: neither ") + variable +
              " nor HOME is an absolute path");
}

FolderResult app_folder(FolderResult base) {
  if (!base) return base;
  return base.value() / kApplicationId;
}

}  // namespace

AppFolders resolve_app_folders(const EnvLookup& env) {
  return AppFolders{app_folder(base_folder(env, "XDG_CONFIG_HOME", ".config")),
                    app_folder(base_folder(env, "XDG_STATE_HOME", ".local/state"))};
}

AppFolders resolve_app_folders() {
  return resolve_app_folders([](const char* name) { return std::getenv(name); });
}

}  // namespace lumacel::host
