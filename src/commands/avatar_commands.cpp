/*
 * Commands over the account-picture store. The commands keyed by email alone share run_with_email,
 * which reads `email`, calls the given store function and answers its Status. Read and save read
 * their own arguments, because read answers a value and save needs a second argument.
 */
#include "commands/avatar_commands.h"

#include "avatar/account_picture.h"
#include "commands/command_args.h"
#include "commands/command_reply.h"

namespace zintrel {
namespace {

using EmailBody = Status (*)(const host::AppHandle&, std::string_view);

// The body is called only once `email` has been read as a string; otherwise the invalid-args text
// answers.
void run_with_email(host::AppHandle& app, host::CommandCall& call, EmailBody body) {
  Result<std::string> email = read_string_arg(call, "email");
  if (!email.ok()) return answer_error(call.reply, email.error());
  answer_status(call.reply, body(app, *email));
}

}  // namespace

void run_read_avatar_command(host::AppHandle& app, host::CommandCall& call) {
  Result<std::string> email = read_string_arg(call, "email");
  if (!email.ok()) return answer_error(call.reply, email.error());
  const std::optional<std::string> picture = read_avatar(app, *email);
  // When read_avatar gives no picture, the reply is JSON null rather than an error.
  answer_json(call.reply, picture ? Json(*picture) : Json(nullptr));
}

void run_save_avatar_command(host::AppHandle& app, host::CommandCall& call) {
  Result<std::string> email = read_string_arg(call, "email");
  if (!email.ok()) return answer_error(call.reply, email.error());
  Result<std::string> data_url = read_string_arg(call, "dataUrl");
  // `dataUrl` is read only after `email` succeeds, so a call missing both keys reports `email`.
  if (!data_url.ok()) return answer_error(call.reply, data_url.error());
  answer_status(call.reply, save_avatar(app, *email, *data_url));
}

void run_clear_avatar_command(host::AppHandle& app, host::CommandCall& call) {
  run_with_email(app, call, clear_avatar);
}

void run_adopt_legacy_avatar_command(host::AppHandle& app, host::CommandCall& call) {
  run_with_email(app, call, adopt_legacy_avatar);
}

void run_discard_legacy_avatar_command(host::AppHandle& app, host::CommandCall& call) {
  answer_status(call.reply, discard_legacy_avatar(app));
}

}  // namespace zintrel
