// The tweak commands: listing the catalogue with each tweak's applied mark, applying and rolling
// back one tweak or a list, the ids the scan considers and the advice on tweaks for this PC.
// Each reads its parameters from the call, calls its implementation once and answers.
#pragma once

#include "host/app_handle.h"
#include "host/command_call.h"
#include "tweaks/tweak_engine.h"

namespace zintrel {

// app. The descriptors as a JSON array, or the error text.
void run_list_tweaks_command(host::AppHandle& app, host::CommandCall& call);
// app; `id` string. `null`, or the error text.
void run_apply_tweak_command(host::AppHandle& app, host::CommandCall& call);
void run_rollback_tweak_command(host::AppHandle& app, host::CommandCall& call);
// app; `ids` list of strings. The failure texts as a JSON array of strings (`[]` when every
// tweak succeeded), or the error text of the whole call.
void run_apply_tweaks_command(host::AppHandle& app, host::CommandCall& call);
void run_rollback_tweaks_command(host::AppHandle& app, host::CommandCall& call);
// Nothing. The eleven scan ids as a JSON array of strings.
void run_scan_relevant_ids_command(host::AppHandle& app, host::CommandCall& call);
// `ids` list of strings, then the injected SystemProfileState. One advice record per id, in
// order and repeats kept, as a JSON array; or the profile's error text. The profile is obtained
// (detected when none is cached) before the ids are looked at, also for an empty list.
void run_advise_tweaks_command(host::AppHandle& app, host::CommandCall& call);

}  // namespace zintrel
