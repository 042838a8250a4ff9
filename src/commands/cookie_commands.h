// The cookie-database and application-cache commands.
#pragma once

#include "host/app_handle.h"
#include "host/command_call.h"

namespace zintrel {

// Nothing. Each browser's cookie counts against the keep-list, from copies of its database.
void run_scan_cookies_command(host::AppHandle& app, host::CommandCall& call);

// `browsers` (strings). Cleans the closed browsers among them, each backed up first.
void run_clean_cookies_command(host::AppHandle& app, host::CommandCall& call);

// `browser`. Puts the newest backup of one closed browser back.
void run_restore_cookies_command(host::AppHandle& app, host::CommandCall& call);

// Nothing. The keep-list, or the built-in one while none is stored.
void run_cookie_whitelist_command(host::AppHandle& app, host::CommandCall& call);

// `entries` (strings). Stores the keep-list normalised.
void run_set_cookie_whitelist_command(host::AppHandle& app, host::CommandCall& call);

// Nothing. Removes the stored keep-list, so that the built-in one applies.
void run_reset_cookie_whitelist_command(host::AppHandle& app, host::CommandCall& call);

// Nothing. Every application cache with files, after one "app-cache-progress" event per row.
void run_scan_app_caches_command(host::AppHandle& app, host::CommandCall& call);

// `ids` (strings). Deletes the files of the chosen caches for good; never an error of its own.
void run_clean_app_caches_command(host::AppHandle& app, host::CommandCall& call);

}  // namespace zintrel
