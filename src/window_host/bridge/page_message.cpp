#include "window_host/bridge/page_message.h"

#include <utility>

#include "common/json.h"
#include "common/json_write.h"

namespace zintrel::window_host {
namespace {

constexpr std::string_view kInvalid = "invalid IPC message: ";

// The command and arguments of a call message already parsed as JSON.
Result<PageMessage> read_call(const JsonValue& value) {
  auto reader = JsonObjectReader::open(value, "an IPC message", {"command", "args"});
  if (!reader.ok()) return Fail(std::string(kInvalid) + reader.error().text());
  auto command = reader->required_string("command");
  if (!command.ok()) return Fail(std::string(kInvalid) + command.error().text());
  PageMessage message;
  message.command = std::move(*command);
  if (const JsonValue* args = reader->find("args"); args && !args->is_null()) {
    if (args->kind() != JsonKind::object) {
      return Fail(std::string(kInvalid) + "args must be an object");
    }
    message.args = *args;
  } else {
    message.args = *parse_json("{}");
  }
  return message;
}

std::string answer_members(const host::Reply& reply) {
  return std::string(reply.success ? R"("ok":true,"value":)" : R"("ok":false,"value":)") +
         reply.json + "}";
}

}  // namespace

config::CallerOrigin caller_origin_of(std::string_view page_uri, std::string_view app_origin) {
  // The origin must end where the path begins: "zintrel://localhost.example/" is not ours.
  if (page_uri.starts_with(app_origin)) {
    const std::string_view rest = page_uri.substr(app_origin.size());
    if (rest.empty() || rest.front() == '/') return config::CallerOrigin::local;
  }
  return config::CallerOrigin::remote;
}

std::string app_page_uri(std::string_view configured_url, std::string_view app_origin) {
  while (configured_url.starts_with('/')) configured_url.remove_prefix(1);
  return std::string(app_origin) + "/" + std::string(configured_url);
}

std::string window_label_script(std::string_view label) {
  return "window.__zintrelWindowLabel = " +
         Json(std::string(label)).dump(-1, ' ', false, Json::error_handler_t::replace) + ";";
}

Result<PageMessage> parse_page_message(std::string_view json) {
  auto parsed = parse_json(json);
  if (!parsed.ok()) return Fail(std::string(kInvalid) + parsed.error().text());
  return read_call(*parsed);
}

std::string reply_envelope(const host::Reply& reply) { return "{" + answer_members(reply); }

Result<PostedCall> parse_posted_call(std::string_view json) {
  auto parsed = parse_json(json);
  if (!parsed.ok()) return Fail(std::string(kInvalid) + parsed.error().text());
  // Only the id is read first, so that a fault in the rest can still be answered.
  auto reader = JsonObjectReader::open(*parsed, "an IPC message", {"id"});
  if (!reader.ok()) return Fail(std::string(kInvalid) + reader.error().text());
  auto id = reader->required_u64("id");
  if (!id.ok()) return Fail(std::string(kInvalid) + id.error().text());
  return PostedCall{*id, read_call(*parsed)};
}

std::string reply_message_json(std::uint64_t call_id, const host::Reply& reply) {
  return "{\"id\":" + std::to_string(call_id) + "," + answer_members(reply);
}

}  // namespace zintrel::window_host
