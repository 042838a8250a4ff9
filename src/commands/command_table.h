// The command table: every command the front end can call, with how it runs. Fixed when the
// program is built; each subsystem adds its commands as its back end arrives.
#pragma once

#include <span>
#include <string_view>

#include "host/app_handle.h"
#include "host/command_call.h"

namespace zintrel {

enum class CommandMode {
  sync,   // runs inside the dispatcher's call, on the event-loop thread
  async,  // runs as a detached task on a worker of the async runtime
};

// Reads the command's parameters from the call, calls its implementation and answers the call.
using CommandBody = void (*)(host::AppHandle& app, host::CommandCall& call);

struct CommandEntry {
  std::string_view name;
  CommandMode mode;
  // An async command that reads nothing takes only the reply handle into its task.
  bool reads_nothing;
  CommandBody body;
};

// Sorted by name (byte order), names unique.
std::span<const CommandEntry> command_table();

// The entry whose name equals `name` byte for byte over its whole length, or nullptr. Allocates
// nothing.
const CommandEntry* find_command(std::string_view name);

}  // namespace zintrel
