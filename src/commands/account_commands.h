// The sign-in token commands: the page keeps a kept sign-in's token through these, never in the
// web view's own storage.
#pragma once

#include "host/app_handle.h"
#include "host/command_call.h"

namespace zintrel {

// app; `token`. `null`, or the error text.
void run_store_account_token_command(host::AppHandle& app, host::CommandCall& call);
// app. The stored token, or `null` when none can be read.
void run_read_account_token_command(host::AppHandle& app, host::CommandCall& call);
// app. `null` (also when none is stored), or the error text.
void run_clear_account_token_command(host::AppHandle& app, host::CommandCall& call);

}  // namespace zintrel
