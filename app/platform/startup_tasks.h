// The short background tasks started once before the event loop: removing
// what older versions left behind, and warming up Excel when the last file
// opened needs it. Each runs on its own detached thread and reports nothing.
// A thread that cannot be started stops the process.
#pragma once

#include <filesystem>

#include "platform/folders.h"

namespace lumacel::host {

// Deletes the leftover "sheets" folder (with its contents) and the
// "cache-off" file; a path that could not be resolved is skipped, and
// failures (missing is normal) are ignored.
void remove_leftovers(const FolderResult& sheets_folder, const FolderResult& cache_off_file);

// Reads the recent list and checks the most recent file's format; a
// NASCA-protected file would start Excel in the background, which needs
// Excel automation, so on this system the task ends there.
void warm_up_excel(const std::filesystem::path& recent_file);

// Starts both tasks for the given folders, each on its own thread.
void start_startup_tasks(const AppFolders& folders);

}  // namespace lumacel::host
