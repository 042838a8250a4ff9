// The tuning-report commands: the report's text for display, and its save to a file the user
// picks in the host's save dialog.
#pragma once

#include "host/app_handle.h"
#include "host/command_call.h"

namespace zintrel {

// app; `comparison` ComparisonRequest, optional. The Markdown text as a JSON string.
void run_preview_kavrin_report_command(host::AppHandle& app, host::CommandCall& call);
// app; `comparison` as above. `true` when written, `false` when the dialog was cancelled.
void run_save_kavrin_report_command(host::AppHandle& app, host::CommandCall& call);

}  // namespace zintrel
