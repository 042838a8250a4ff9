// The command layer's entry: the host hands it every call of the front end.
#pragma once

#include "host/app_host.h"

namespace zintrel {

// Answers a call of a registered command, at once or from a task, and gives true; for any other
// name it drops the call and gives false (the host then answers that the command was not found).
bool command_dispatcher(host::AppHandle& app, host::Invocation& invocation);

}  // namespace zintrel
