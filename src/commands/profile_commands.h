// The profile commands: saving, listing, deleting and capturing saved profiles, moving them in
// and out as text and files, and comparing two saved ones. Each reads its parameters, calls the
// profiles module once and answers.
#pragma once

#include "host/app_handle.h"
#include "host/command_call.h"

namespace zintrel {

// `profile` TweakProfile; app. `null`, or the error text.
void run_save_profile_command(host::AppHandle& app, host::CommandCall& call);
// app. The saved profiles as a JSON array, greatest `created_at` first.
void run_list_profiles_command(host::AppHandle& app, host::CommandCall& call);
// `name` string; app. `null`, or the error text.
void run_delete_profile_command(host::AppHandle& app, host::CommandCall& call);
// `name` string; app. The captured TweakProfile (not saved).
void run_capture_profile_command(host::AppHandle& app, host::CommandCall& call);
// `profile` TweakProfile. The profile's file text as a JSON string.
void run_export_profile_command(host::AppHandle& app, host::CommandCall& call);
// `contents` string. The ImportedProfile, or the error text.
void run_import_profile_command(host::AppHandle& app, host::CommandCall& call);
// `path` string. The ImportedProfile, or the error text.
void run_read_profile_file_command(host::AppHandle& app, host::CommandCall& call);
// `path` string; `profile` TweakProfile. `null`, or the error text.
void run_write_profile_file_command(host::AppHandle& app, host::CommandCall& call);
// app; `leftName`, `rightName` strings. The ProfileComparison, or the error text.
void run_compare_kavrin_profiles_command(host::AppHandle& app, host::CommandCall& call);

}  // namespace zintrel
