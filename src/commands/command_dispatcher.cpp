#include "commands/command_dispatcher.h"

#include <memory>
#include <utility>

#include "commands/async_runtime.h"
#include "commands/command_table.h"
#include "crash/panic.h"

namespace zintrel {
namespace {

// The fault boundary of every command: a fault is recorded like a panic and the call is
// answered, wherever its reply handle went, so the page never waits for nothing.
void run_at_boundary(const CommandEntry& entry, host::AppHandle& app, host::CommandCall& call) {
  const host::ReplyHandle::Guard guard = call.reply.guard();
  try {
    entry.body(app, call);
  } catch (...) {
    const std::string message = report_caught_panic();
    guard.fail_if_pending(command_fault_text(entry.name, message));
  }
}

}  // namespace

bool command_dispatcher(host::AppHandle& app, host::CommandCall& call) {
  const CommandEntry* entry = find_command(call.name);
  if (entry == nullptr) return false;

  if (entry->mode == CommandMode::sync) {
    run_at_boundary(*entry, app, call);
    return true;
  }

  const std::shared_ptr<AsyncRuntime> runtime = app.states().get<AsyncRuntime>();
  if (!runtime) {
    std::move(call.reply).fail("the async runtime is not running");
    return true;
  }
  // The task owns what the command needs of the call; a command that reads nothing keeps only
  // the reply handle, and the rest of the call is released with the host's.
  auto owned = std::make_shared<host::CommandCall>();
  if (entry->reads_nothing) {
    owned->name = entry->name;
    owned->reply = std::move(call.reply);
  } else {
    *owned = std::move(call);
  }
  runtime->spawn([entry, handle = &app, owned] { run_at_boundary(*entry, *handle, *owned); });
  return true;
}

std::string command_not_found_text(std::string_view name) {
  std::string text = "Command ";
  text.append(name).append(" not found");
  return text;
}

std::string command_fault_text(std::string_view name, std::string_view message) {
  std::string text = "command ";
  text.append(name).append(" panicked: ").append(message);
  return text;
}

}  // namespace zintrel
