/*
 * Turns command outcomes into replies: an error fails the reply with its text, and a value
 * succeeds it with compact JSON text. answer_strings and answer_json both funnel into
 * answer_json_text, which fails the reply instead when the JSON could not be written.
 */
#include "commands/command_reply.h"

#include <utility>

namespace zintrel {

void answer_json(host::ReplyHandle& reply, const Json& value) {
  answer_json_text(reply, write_json(value, JsonLayout::compact));
}

void answer_json_text(host::ReplyHandle& reply, Result<std::string> json) {
  // The early return keeps a failed reply from also being sent a success.
  if (!json.ok()) return std::move(reply).fail(json.error());
  std::move(reply).succeed(std::move(*json));
}

void answer_status(host::ReplyHandle& reply, const Status& status) {
  if (!status.ok()) return std::move(reply).fail(status.error());
  // A success with no value is sent as the JSON text null.
  std::move(reply).succeed("null");
}

void answer_strings(host::ReplyHandle& reply, const Result<std::vector<std::string>>& texts) {
  if (!texts.ok()) return std::move(reply).fail(texts.error());
  Json list = Json::array();
  for (const std::string& text : *texts) list.push_back(text);
  answer_json(reply, list);
}

void answer_error(host::ReplyHandle& reply, std::string_view error_text) {
  std::move(reply).fail(error_text);
}

}  // namespace zintrel
