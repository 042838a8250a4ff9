// The pages' plugin:updater calls, answered from the updater the window host registered as a
// shared state, on the async runtime's blocking pool, never on the calling thread:
//   plugin:updater|check                 {} -> the update record or null
//   plugin:updater|download              {"rid", "onEvent"} -> null once downloaded and verified
//   plugin:updater|install               {"rid"} -> null once the installer started
//   plugin:updater|download_and_install  {"rid", "onEvent"} -> both in one call
// `onEvent` is a channel id the page chose: each progress message goes to the calling window
// alone as the event kChannelEvent, {"id", "index", "message"}, numbered from 0, and then
// {"id", "index", "end": true} comes before the call's answer. Where the started installer
// replaces the program, the program ends with exit code 0 through AppHandle::exit instead of
// answering.
#pragma once

#include <string_view>

#include "host/app_handle.h"
#include "host/command_call.h"

namespace zintrel::window_host {

inline constexpr std::string_view kChannelEvent = "zintrel://channel";

// Whether the window host registered an updater; without one, the updater's calls are the host
// operations' to answer.
bool updater_registered(host::AppHandle& app);

// Answers the call through its reply; its name is the part after "plugin:updater|".
void run_updater_operation(host::AppHandle& app, host::CommandCall call);

}  // namespace zintrel::window_host
