#include "commands/system_info_commands.h"

#include "commands/command_args.h"
#include "commands/command_reply.h"
#include "systemprofile/system_profile.h"

namespace zintrel {
namespace {

// Reads the injected state `state`, then answers what `body` makes of it.
template <class State, class Body>
void with_state(host::AppHandle& app, host::CommandCall& call, Body body) {
  Result<std::shared_ptr<State>> state = read_state<State>(app, call, "state");
  if (!state.ok()) return answer_error(call.reply, state.error());
  body(**state);
}

}  // namespace

void run_system_profile_command(host::AppHandle& app, host::CommandCall& call) {
  with_state<SystemProfileState>(app, call, [&](SystemProfileState& state) {
    answer_record<SystemProfile>(call.reply, system_profile_get_or_detect(state),
                                 serialize_system_profile);
  });
}

}  // namespace zintrel
