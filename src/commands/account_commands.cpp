/*
 * Thin commands over the account-token store: each reads its arguments, calls the store and turns
 * the outcome into the reply.
 */
#include "commands/account_commands.h"

#include "account/account_token.h"
#include "commands/command_args.h"
#include "commands/command_reply.h"

namespace zintrel {

void run_store_account_token_command(host::AppHandle& app, host::CommandCall& call) {
  Result<std::string> token = read_string_arg(call, "token");
  // A missing or non-string token answers the invalid-args text before the store is touched.
  if (!token.ok()) return answer_error(call.reply, token.error());
  answer_status(call.reply, store_account_token(app, *token));
}

void run_read_account_token_command(host::AppHandle& app, host::CommandCall& call) {
  const std::optional<std::string> token = read_account_token(app);
  answer_json(call.reply, token ? Json(*token) : Json(nullptr));
}

void run_clear_account_token_command(host::AppHandle& app, host::CommandCall& call) {
  answer_status(call.reply, clear_account_token(app));
}

}  // namespace zintrel
