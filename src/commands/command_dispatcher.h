// The command layer's entry: the host hands it every permitted call of the front end.
#pragma once

#include <string>
#include <string_view>

#include "host/app_handle.h"
#include "host/command_call.h"

namespace zintrel {

// Looks the call's name up in the command table (exact, case-sensitive, whole name) and starts
// the command: a synchronous one has answered when this returns, an asynchronous one runs as a
// task of the AsyncRuntime registered with the host and answers from there. Gives true for a
// name of the table, having taken the call over; for any other name leaves the call untouched,
// unanswered, and gives false (the host then answers command_not_found_text).
//
// A command whose work faults (throws) is recorded as a crash report and answered with
// command_fault_text; the process goes on serving.
bool command_dispatcher(host::AppHandle& app, host::CommandCall& call);

// "Command <name> not found": the host's answer for a name the dispatcher did not take.
std::string command_not_found_text(std::string_view name);

// "command <name> panicked: <message>": the answer of a call whose work faulted.
std::string command_fault_text(std::string_view name, std::string_view message);

}  // namespace zintrel
