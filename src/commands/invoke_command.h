// How a host hands one call of the page to the command layer. The window host, the browser test
// host and the command tests all call commands this way.
#pragma once

#include <string>

#include "host/app_handle.h"
#include "host/command_call.h"
#include "host/reply_handle.h"

namespace zintrel {

// Builds the call, hands it to command_dispatcher and, when the dispatcher does not take the
// name, answers "Command <name> not found". `deliver` receives the call's one answer, on the
// thread that made it: this one for a synchronous command or an unknown name, a runtime worker
// for an asynchronous command.
void invoke_command(host::AppHandle& app, std::string name, host::CommandArgs args,
                    std::string window, host::ReplyHandle::Deliver deliver);

}  // namespace zintrel
