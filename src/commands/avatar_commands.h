// The account-picture commands: read, save and clear an account's picture, and hand the legacy
// picture over to an account or discard it.
#pragma once

#include "host/app_handle.h"
#include "host/command_call.h"

namespace zintrel {

// app; `email`. The picture as a data URL string, or `null`; never an error of its own.
void run_read_avatar_command(host::AppHandle& app, host::CommandCall& call);
// app; `email`; `dataUrl`. `null`, or the error text.
void run_save_avatar_command(host::AppHandle& app, host::CommandCall& call);
// app; `email`. `null`, or the error text.
void run_clear_avatar_command(host::AppHandle& app, host::CommandCall& call);
void run_adopt_legacy_avatar_command(host::AppHandle& app, host::CommandCall& call);
// app. `null`, or the error text.
void run_discard_legacy_avatar_command(host::AppHandle& app, host::CommandCall& call);

}  // namespace zintrel
