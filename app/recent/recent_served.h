// The recent list as the start page gets it: each stored entry with the
// file's present state (size now, last-write time, missing, changed since
// it was opened here).
#pragma once

#include <vector>

#include "commands/command_reply.h"
#include "recent/recent_entry.h"

namespace lumacel::host {

Json served_recent_list(const std::vector<Recent>& list);

}  // namespace lumacel::host
