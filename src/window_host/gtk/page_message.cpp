#include "window_host/gtk/page_message.h"

namespace zintrel::window_host::gtk {

config::CallerOrigin caller_origin_of(std::string_view page_uri) {
  // The origin must end where the path begins: "zintrel://localhost.example/" is not ours.
  if (page_uri.starts_with(kAppOrigin)) {
    const std::string_view rest = page_uri.substr(kAppOrigin.size());
    if (rest.empty() || rest.front() == '/') return config::CallerOrigin::local;
  }
  return config::CallerOrigin::remote;
}

std::string app_page_uri(std::string_view configured_url) {
  while (configured_url.starts_with('/')) configured_url.remove_prefix(1);
  return std::string(kAppOrigin) + "/" + std::string(configured_url);
}

Result<PageMessage> parse_page_message(std::string_view json) {
  auto parsed = parse_json(json);
  if (!parsed.ok()) return Fail("invalid IPC message: " + parsed.error().text());
  auto reader = JsonObjectReader::open(*parsed, "an IPC message", {"command", "args"});
  if (!reader.ok()) return Fail("invalid IPC message: " + reader.error().text());
  auto command = reader->required_string("command");
  if (!command.ok()) return Fail("invalid IPC message: " + command.error().text());
  PageMessage message;
  message.command = std::move(*command);
  if (const JsonValue* args = reader->find("args"); args && !args->is_null()) {
    if (args->kind() != JsonKind::object)
      return Fail("invalid IPC message: args must be an object");
    message.args = *args;
  } else {
    message.args = *parse_json("{}");
  }
  return message;
}

std::string reply_envelope(const host::Reply& reply) {
  return std::string(reply.success ? R"({"ok":true,"value":)" : R"({"ok":false,"value":)") +
         reply.json + "}";
}

}  // namespace zintrel::window_host::gtk
