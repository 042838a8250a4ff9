// The file tools' commands: the duplicate and large-file scans, moving files to the Recycle Bin
// and shredding.
#pragma once

#include "host/app_handle.h"
#include "host/command_call.h"

namespace zintrel {

// `root`. Groups of files with equal contents under the folder, largest first.
void run_scan_duplicates_command(host::AppHandle& app, host::CommandCall& call);

// `root`, `minBytes`. The largest files under the folder of at least `minBytes` bytes.
void run_scan_large_files_command(host::AppHandle& app, host::CommandCall& call);

// `paths` (strings). Moves the files to the Recycle Bin; never an error of its own.
void run_delete_files_command(host::AppHandle& app, host::CommandCall& call);

// `paths` (strings). Overwrites the files and deletes them, through the registered disk steps.
void run_shred_files_command(host::AppHandle& app, host::CommandCall& call);

}  // namespace zintrel
