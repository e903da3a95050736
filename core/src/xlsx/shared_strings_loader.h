// The background loader of a package's shared-string part. It waits until
// some reader needs strings, then parses the part in batches of 4,096 strings
// and pauses whenever it is a batch ahead of what was asked for.
#pragma once

#include <memory>

#include "xlsx/package.h"
#include "xlsx/shared_string_pool.h"

namespace lumacel {

// Creates the package's pool and starts its loader thread (detached). The
// loader re-opens the file itself and fails with FileChanged when the file is
// no longer the one the package was opened from.
std::shared_ptr<SharedStrings> start_shared_strings(const WorkbookPackage& package);

}  // namespace lumacel
