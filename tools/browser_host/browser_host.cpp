/*
 * Implements the scripted desktop that browser tests drive: a control script sets the answers that
 * the dialog methods later return, and the methods the pages and the back end call append what
 * they were asked to the log that the control endpoint reads. One mutex guards every answer and
 * log member, so the HTTP threads that apply scripts, read the log and serve calls can run at the
 * same time. recorded_window_config turns a window configuration into the arguments of the log's
 * "create" entry.
 */
#include "browser_host.h"

#include <algorithm>

namespace zintrel::browser_host {
namespace {

// Null becomes an empty optional and a string becomes the path; anything else fails with a text
// naming the member, so the save answers can be reset to a cancelled dialog.
Result<std::optional<std::string>> optional_path(const JsonValue& value, std::string_view name) {
  if (value.is_null()) return std::optional<std::string>();
  if (value.kind() != JsonKind::string) return Fail(std::string(name) + " must be a path or null");
  return std::optional<std::string>(value.as_string());
}

}  // namespace

Status ScriptedDesktop::apply_script(const JsonValue& script) {
  if (script.kind() != JsonKind::object) return Fail("the script must be a JSON object");
  std::lock_guard lock(mutex_);
  // Members take effect one by one as they are read, so when a later member is malformed, the
  // earlier ones are already in effect.
  for (const JsonMember& member : script.members()) {
    if (member.key == "open_dialog") {
      std::vector<std::string> paths;
      // Null gives an empty list, which is the answer of a cancelled open dialog.
      if (member.value.kind() == JsonKind::array) {
        for (const JsonValue& item : member.value.items()) {
          if (item.kind() != JsonKind::string) return Fail("open_dialog must list paths");
          paths.push_back(item.as_string());
        }
      } else if (!member.value.is_null()) {
        return Fail("open_dialog must be a list of paths or null");
      }
      open_answer_ = std::move(paths);
    } else if (member.key == "save_dialog" || member.key == "backend_save_dialog") {
      auto path = optional_path(member.value, member.key);
      if (!path.ok()) return Fail(std::move(path).error());
      (member.key == "save_dialog" ? save_answer_ : backend_save_answer_) = std::move(*path);
    } else if (member.key == "refuse_removals") {
      // Unlike the dialog answers, null is refused here; an empty list clears the refusals.
      if (member.value.kind() != JsonKind::array) return Fail("refuse_removals must list paths");
      std::vector<std::string> paths;
      for (const JsonValue& item : member.value.items()) {
        if (item.kind() != JsonKind::string) return Fail("refuse_removals must list paths");
        paths.push_back(item.as_string());
      }
      refused_removals_ = std::move(paths);
    } else {
      return Fail("unknown script member " + member.key);
    }
  }
  return Ok();
}

bool ScriptedDesktop::refuses_removal(const std::string& path) const {
  std::lock_guard lock(mutex_);
  // The path must match exactly as text; "C:\a.txt" and "c:\a.txt" count as different paths.
  return std::find(refused_removals_.begin(), refused_removals_.end(), path) !=
         refused_removals_.end();
}

Json ScriptedDesktop::log() const {
  std::lock_guard lock(mutex_);
  // Built under the lock, so the copy is consistent even while other threads keep recording.
  Json out = Json::object();
  out["opened_urls"] = opened_urls_;
  out["window_operations"] = window_operations_;
  out["messages"] = messages_;
  out["restarts"] = restarts_;
  return out;
}

Result<std::vector<std::string>> ScriptedDesktop::open_dialog(
    std::string_view, const window_host::FileDialogOptions&) {
  std::lock_guard lock(mutex_);
  return open_answer_;
}

Result<std::optional<std::string>> ScriptedDesktop::save_dialog(
    std::string_view, const window_host::FileDialogOptions&) {
  std::lock_guard lock(mutex_);
  return save_answer_;
}

Status ScriptedDesktop::message_dialog(std::string_view,
                                       const host::MessageDialogOptions& settings) {
  std::lock_guard lock(mutex_);
  messages_.push_back(settings.message);
  return Ok();
}

Status ScriptedDesktop::open_url(std::string_view url) {
  std::lock_guard lock(mutex_);
  opened_urls_.emplace_back(url);
  return Ok();
}

void ScriptedDesktop::record_window_operation(std::string_view window, std::string_view operation,
                                              Json args) {
  std::lock_guard lock(mutex_);
  window_operations_.push_back(
      Json{{"window", window}, {"operation", operation}, {"args", std::move(args)}});
}

Json recorded_window_config(const host::WindowConfig& config) {
  Json out = Json::object();
  out["label"] = config.label;
  out["url"] = config.url;
  // Unset optional fields are logged as JSON null, so a test can tell "not given" apart from any
  // value.
  out["title"] = config.title ? Json(*config.title) : Json(nullptr);
  out["width"] = config.width;
  out["height"] = config.height;
  out["x"] = config.x ? Json(*config.x) : Json(nullptr);
  out["y"] = config.y ? Json(*config.y) : Json(nullptr);
  out["decorations"] = config.decorations;
  out["transparent"] = config.transparent;
  out["always_on_top"] = config.always_on_top;
  out["skip_taskbar"] = config.skip_taskbar;
  out["shadow"] = config.shadow;
  out["resizable"] = config.resizable;
  out["focus"] = config.focus;
  return out;
}

Result<std::string> ScriptedDesktop::window_operation(std::string_view target,
                                                      std::string_view operation,
                                                      const JsonValue& args) {
  // This must come before the lock: record_window_operation takes the same non-recursive mutex
  // itself.
  record_window_operation(target, operation, args.to_json());
  std::lock_guard lock(mutex_);
  // A browser tab is never maximised; every other query has no answer worth faking.
  if (operation == "is_maximized") return std::string("false");
  // The answers are JSON text, not C++ values: "false" and "null" go to the page unchanged.
  return std::string("null");
}

Status ScriptedDesktop::restart_process() {
  std::lock_guard lock(mutex_);
  ++restarts_;
  return Ok();
}

std::optional<Result<std::string>> ScriptedDesktop::other_operation(std::string_view window,
                                                                    std::string_view key,
                                                                    const JsonValue& args) {
  // A JSON null answer means nothing newer; every other key falls back to the base class's
  // handling.
  if (key == "plugin:updater|check") return Result<std::string>(std::string("null"));
  return HostOperations::other_operation(window, key, args);
}

Result<host::SaveDialogAnswer> ScriptedDesktop::show_save_dialog(const host::SaveDialogRequest&) {
  std::lock_guard lock(mutex_);
  // The back end's save answer is kept apart from the page's save_answer_, so a test can script
  // the two independently.
  return host::SaveDialogAnswer{backend_save_answer_};
}

}  // namespace zintrel::browser_host
