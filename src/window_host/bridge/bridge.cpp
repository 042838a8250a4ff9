#include "window_host/bridge/bridge.h"

#include <utility>

#include "commands/command_args.h"
#include "commands/command_dispatcher.h"
#include "commands/invoke_command.h"
#include "common/json.h"
#include "common/json_write.h"
#include "window_host/bridge/updater_calls.h"

namespace zintrel::window_host {

using host::AppHandle;
using host::CommandCall;
using host::MessageDialogKind;
using host::MessageDialogOptions;
using host::ReplyHandle;
using host::SaveDialogFilter;

namespace {

constexpr std::string_view kPluginPrefix = "plugin:";
constexpr std::string_view kUpdaterPrefix = "plugin:updater|";

JsonResult<SaveDialogFilter> read_filter(const JsonValue& value) {
  auto object = JsonObjectReader::open(value, "a dialog filter", {"name", "extensions"});
  if (!object.ok()) return Fail(std::move(object).error());
  auto name = object->required_string("name");
  if (!name.ok()) return Fail(std::move(name).error());
  SaveDialogFilter filter{std::move(*name), {}};
  if (const JsonValue* extensions = object->find("extensions")) {
    if (extensions->kind() != JsonKind::array) {
      return Fail(json_invalid_type(*extensions, "a sequence"));
    }
    for (const JsonValue& item : extensions->items()) {
      auto extension = json_string(item);
      if (!extension.ok()) return Fail(std::move(extension).error());
      filter.extensions.push_back(std::move(*extension));
    }
  }
  return filter;
}

JsonResult<FileDialogOptions> read_dialog_options(const JsonValue& value) {
  auto object = JsonObjectReader::open(
      value, "dialog options", {"title", "defaultPath", "filters", "multiple", "directory"});
  if (!object.ok()) return Fail(std::move(object).error());
  FileDialogOptions options;
  auto title = object->optional_string("title");
  if (!title.ok()) return Fail(std::move(title).error());
  options.title = title->value_or("");
  auto default_path = object->optional_string("defaultPath");
  if (!default_path.ok()) return Fail(std::move(default_path).error());
  options.default_path = default_path->value_or("");
  auto multiple = object->optional_bool("multiple");
  if (!multiple.ok()) return Fail(std::move(multiple).error());
  options.multiple = multiple->value_or(false);
  auto directory = object->optional_bool("directory");
  if (!directory.ok()) return Fail(std::move(directory).error());
  options.directory = directory->value_or(false);
  if (const JsonValue* filters = object->find("filters"); filters && !filters->is_null()) {
    if (filters->kind() != JsonKind::array) return Fail(json_invalid_type(*filters, "a sequence"));
    for (const JsonValue& item : filters->items()) {
      auto filter = read_filter(item);
      if (!filter.ok()) return Fail(std::move(filter).error());
      options.filters.push_back(std::move(*filter));
    }
  }
  return options;
}

// The JSON answer of a host operation, or its error text.
using Answer = Result<std::string>;

Answer dialog_open(HostOperations& host, const CommandCall& call) {
  auto options = read_optional_record_arg<FileDialogOptions>(call, "options", read_dialog_options);
  if (!options.ok()) return Fail(std::move(options).error());
  const FileDialogOptions chosen_options = options->value_or(FileDialogOptions{});
  auto chosen = host.open_dialog(call.window, chosen_options);
  if (!chosen.ok()) return Fail(std::move(chosen).error());
  if (chosen->empty()) return std::string("null");
  if (!chosen_options.multiple) return write_json_lossy(Json(chosen->front()));
  return write_json_lossy(Json(*chosen));
}

Answer dialog_save(HostOperations& host, const CommandCall& call) {
  auto options = read_optional_record_arg<FileDialogOptions>(call, "options", read_dialog_options);
  if (!options.ok()) return Fail(std::move(options).error());
  auto chosen = host.save_dialog(call.window, options->value_or(FileDialogOptions{}));
  if (!chosen.ok()) return Fail(std::move(chosen).error());
  if (!chosen->has_value()) return std::string("null");
  return write_json_lossy(Json(**chosen));
}

Answer dialog_message(HostOperations& host, const CommandCall& call) {
  auto message = read_string_arg(call, "message");
  if (!message.ok()) return Fail(std::move(message).error());
  MessageDialogOptions settings;
  settings.message = std::move(*message);
  settings.parent_window = call.window;
  if (auto title = find_json_arg(call, "title", false);
      title.ok() && *title && (*title)->kind() == JsonKind::string) {
    settings.title = (*title)->as_string();
  }
  if (auto kind = find_json_arg(call, "kind", false);
      kind.ok() && *kind && (*kind)->kind() == JsonKind::string) {
    const std::string& word = (*kind)->as_string();
    if (word == "warning") settings.kind = MessageDialogKind::warning;
    if (word == "error") settings.kind = MessageDialogKind::error;
  }
  if (auto shown = host.message_dialog(call.window, settings); !shown.ok()) {
    return Fail(std::move(shown).error());
  }
  return std::string("null");
}

Answer opener_open_url(HostOperations& host, const CommandCall& call) {
  auto url = read_string_arg(call, "url");
  if (!url.ok()) return Fail(std::move(url).error());
  if (auto allowed = config::check_opener_url(*url); !allowed.ok()) {
    return Fail(std::move(allowed).error());
  }
  if (auto opened = host.open_url(*url); !opened.ok()) return Fail(std::move(opened).error());
  return std::string("null");
}

// A page acts on its own window only: its grants are its window's, so another window's
// operations stay out of its reach.
Answer window_operation(HostOperations& host, const CommandCall& call, std::string_view operation) {
  static const JsonValue kNoArgs;
  const auto* args = std::get_if<JsonValue>(&call.args);
  return host.window_operation(call.window, operation, args ? *args : kNoArgs);
}

// One granted host operation; `key` is "plugin:<area>|<operation>".
Answer run_host_operation(AppHandle& app, HostOperations& host, const CommandCall& call,
                          std::string_view key) {
  const std::string_view rest = key.substr(kPluginPrefix.size());
  const std::size_t bar = rest.find('|');
  const std::string_view area = rest.substr(0, bar);
  const std::string_view operation = bar == std::string_view::npos ? "" : rest.substr(bar + 1);

  // The transport delivers events to the page; listening needs only the permission.
  if (area == "event" && (operation == "listen" || operation == "unlisten")) {
    return std::string("null");
  }
  if (area == "dialog" && operation == "open") return dialog_open(host, call);
  if (area == "dialog" && operation == "save") return dialog_save(host, call);
  if (area == "dialog" && operation == "message") return dialog_message(host, call);
  if (area == "opener" && operation == "open_url") return opener_open_url(host, call);
  if (area == "window") return window_operation(host, call, operation);
  if (area == "app" && operation == "version") return write_json_lossy(Json(app.context().version));
  if (area == "process" && operation == "restart") {
    auto restarted = host.restart_process();
    if (!restarted.ok()) return Fail(std::move(restarted).error());
    return std::string("null");
  }
  static const JsonValue kNoArgs;
  const auto* args = std::get_if<JsonValue>(&call.args);
  if (auto answer = host.other_operation(call.window, key, args ? *args : kNoArgs)) {
    return std::move(*answer);
  }
  return Fail(command_not_found_text(key));
}

}  // namespace

std::optional<Result<std::string>> HostOperations::other_operation(std::string_view,
                                                                   std::string_view,
                                                                   const JsonValue&) {
  return std::nullopt;
}

void handle_page_call(AppHandle& app, HostOperations& host, PageCall call,
                      ReplyHandle::Deliver deliver) {
  if (auto allowed = config::check_command_access(call.window, call.command, call.origin);
      !allowed.ok()) {
    ReplyHandle(std::move(deliver)).fail(allowed.error());
    return;
  }
  if (!call.command.starts_with(kPluginPrefix)) {
    invoke_command(app, std::move(call.command), std::move(call.args), std::move(call.window),
                   std::move(deliver));
    return;
  }
  // Argument texts name the operation as the host's own commands do.
  const std::string key = call.command;
  const std::size_t bar = key.find('|');
  CommandCall host_call{bar == std::string::npos ? key : key.substr(bar + 1), std::move(call.args),
                        std::move(call.window), ReplyHandle()};
  if (key.starts_with(kUpdaterPrefix) && updater_registered(app)) {
    host_call.reply = ReplyHandle(std::move(deliver));
    run_updater_operation(app, std::move(host_call));
    return;
  }
  Answer answer = run_host_operation(app, host, host_call, key);
  ReplyHandle reply(std::move(deliver));
  if (answer.ok()) {
    std::move(reply).succeed(std::move(*answer));
  } else {
    std::move(reply).fail(answer.error());
  }
}

std::string event_message_json(std::string_view event, std::string_view payload_json) {
  return "{\"event\":" + write_json_lossy(Json(std::string(event))) +
         ",\"payload\":" + std::string(payload_json) + "}";
}

}  // namespace zintrel::window_host
