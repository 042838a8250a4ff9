#include "commands/command_dispatcher.h"

namespace zintrel {

bool command_dispatcher(host::AppHandle&, host::Invocation&) {
  // No command is registered yet; the table grows with each subsystem.
  return false;
}

}  // namespace zintrel
