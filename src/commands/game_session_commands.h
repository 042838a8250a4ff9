// The game-session commands: the switch of game sessions and the list of registered games,
// kept in game_sessions.json. All five answer within the dispatcher's call.
#pragma once

#include "host/app_handle.h"
#include "host/command_call.h"

namespace zintrel {

// app; `path`. The added entry {"path", "name"}, or the error text.
void run_add_game_session_command(host::AppHandle& app, host::CommandCall& call);
// app; `path`. `null`, or the error text.
void run_remove_game_session_command(host::AppHandle& app, host::CommandCall& call);
// app. The registered games, in list order.
void run_list_game_sessions_command(host::AppHandle& app, host::CommandCall& call);
// app. Whether game sessions are on.
void run_game_sessions_enabled_command(host::AppHandle& app, host::CommandCall& call);
// app; `enabled`. `null`, or the error text.
void run_set_game_sessions_enabled_command(host::AppHandle& app, host::CommandCall& call);

}  // namespace zintrel
