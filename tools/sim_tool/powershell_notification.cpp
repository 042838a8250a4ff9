// powershell.exe, as far as the drift check uses it: the toast script with its fixed text around
// the message. The message is taken as the XML's text, never as script; a script of any other
// shape, or a message holding markup or a line break, is not this handler's. Showing a toast
// appends it to the state file "notifications" (platform/sim/state/sim_notifications.h).
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sim/state/sim_notifications.h"
#include "platform/sim/state/sim_pc.h"
#include "sim_tool.h"

namespace zintrel::sim_tool {
namespace {

constexpr std::string_view kHead =
    "\n"
    "$ErrorActionPreference = 'Stop'\n"
    "[Windows.UI.Notifications.ToastNotificationManager, Windows.UI.Notifications, "
    "ContentType=WindowsRuntime] > $null\n"
    "[Windows.Data.Xml.Dom.XmlDocument, Windows.Data.Xml.Dom, ContentType=WindowsRuntime] > $null\n"
    "$known = @(Get-StartApps | Select-Object -ExpandProperty AppID)\n"
    "$appId = $null\n"
    "foreach ($c in @('OskelMarrow.Zintrel_5vw0kq3hd8m4e!App', 'com.oskel.zintrel-app')) {\n"
    "  if ($known -contains $c) { $appId = $c; break }\n"
    "}\n"
    "if (-not $appId) { exit 3 }\n"
    "$xml = New-Object Windows.Data.Xml.Dom.XmlDocument\n"
    "$xml.LoadXml(@'\n"
    "<toast><visual><binding template=\"ToastGeneric\"><text>Zintrel</text><text>";

constexpr std::string_view kTail =
    "</text></binding></visual></toast>\n"
    "'@)\n"
    "[Windows.UI.Notifications.ToastNotificationManager]::CreateToastNotifier($appId).Show("
    "[Windows.UI.Notifications.ToastNotification]::new($xml))\n";

constexpr std::array<std::string_view, 2> kCandidates = {"OskelMarrow.Zintrel_5vw0kq3hd8m4e!App",
                                                         "com.oskel.zintrel-app"};

std::optional<std::string> toast_message(std::string_view script) {
  if (script.size() < kHead.size() + kTail.size() || !script.starts_with(kHead) ||
      !script.ends_with(kTail)) {
    return std::nullopt;
  }
  script.remove_prefix(kHead.size());
  script.remove_suffix(kTail.size());
  if (script.find_first_of("<>&\r\n") != std::string_view::npos) return std::nullopt;
  return std::string(script);
}

std::optional<int> show_toast(const ToolCall& call) {
  const auto& a = call.arguments;
  if (a.size() != 4 || a[0] != "-NoProfile" || a[1] != "-NonInteractive" || a[2] != "-Command") {
    return std::nullopt;
  }
  const std::optional<std::string> message = toast_message(a[3]);
  if (!message) return std::nullopt;
  int exit_code = 3;  // no Start-menu entry under either id
  auto shown = platform::sim::update_state(
      call.root, platform::sim::kNotificationsState, [&](Json& state) -> Status {
        if (!state.is_object()) state = platform::sim::default_notifications_state();
        const Json& known = state["start_apps"];
        for (std::string_view candidate : kCandidates) {
          if (!known.is_array() ||
              std::find(known.begin(), known.end(), candidate) == known.end()) {
            continue;
          }
          state["shown"].push_back(
              Json{{"app_id", candidate}, {"texts", Json::array({"Zintrel", *message})}});
          exit_code = 0;
          return Ok();
        }
        return Fail("nothing shown");
      });
  if (!shown.ok() && exit_code == 0) {
    print_error(shown.error() + "\r\n");
    return 1;
  }
  return exit_code;
}

constexpr Handler kNotificationHandlers[] = {show_toast};

}  // namespace

std::span<const Handler> powershell_notification_handlers() { return kNotificationHandlers; }

}  // namespace zintrel::sim_tool
