// Everything the command handlers share: the open documents, the recent
// list, the desktop services and where the command line comes from. One per
// process, built at start-up (tests build their own).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "documents/app_state.h"
#include "platform/shell_services.h"
#include "recent/recent_files.h"

namespace lumacel::host {

struct HostContext {
  HostContext(RecentFiles::Location recent_file, ShellServices& shell,
              std::function<std::vector<std::string>()> argument_source)
      : recent(std::move(recent_file)), services(shell), arguments(std::move(argument_source)) {}

  App app;
  RecentFiles recent;
  ShellServices& services;
  // The process's arguments, program first, read anew on every call.
  std::function<std::vector<std::string>()> arguments;
};

}  // namespace lumacel::host
