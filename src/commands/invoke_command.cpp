/*
 * Wraps one page call into a CommandCall and routes it through command_dispatcher; the not-found
 * text is answered only when no handler took the name.
 */
#include "commands/invoke_command.h"

#include <utility>

#include "commands/command_dispatcher.h"

namespace zintrel {

void invoke_command(host::AppHandle& app, std::string name, host::CommandArgs args,
                    std::string window, host::ReplyHandle::Deliver deliver) {
  host::CommandCall call{std::move(name), std::move(args), std::move(window),
                         host::ReplyHandle(std::move(deliver))};
  // The guard is taken before dispatch because asynchronous handlers move call.reply out of the
  // call.
  const host::ReplyHandle::Guard guard = call.reply.guard();
  if (!command_dispatcher(app, call)) guard.fail_if_pending(command_not_found_text(call.name));
}

}  // namespace zintrel
