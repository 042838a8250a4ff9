// What the window application asks of the desktop besides its windows: the notification-area
// icon with its menu and native message dialogs. The host of each build shows them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "host/app_context.h"

namespace zintrel::host {

class AppHandle;
class Window;

// One item of the icon's menu; an item with `checked` set is a check item.
struct TrayMenuItem {
  std::string id;
  std::string label;
  bool enabled = true;
  std::optional<bool> checked;
};

// The menu of a live icon, as its menu handler changes it.
class TrayMenu {
 public:
  virtual ~TrayMenu() = default;
  // Ticks or clears the check item with this id.
  [[nodiscard]] virtual Status set_checked(std::string_view item_id, bool checked) = 0;
};

enum class TrayMouseButton { left, right, middle };
enum class TrayButtonState { up, down };

// What happened on the icon itself (not in its menu).
struct TrayIconEvent {
  enum class Kind { click, double_click, enter, move, leave };
  Kind kind = Kind::click;
  TrayMouseButton button = TrayMouseButton::left;
  TrayButtonState state = TrayButtonState::up;
};

using TrayMenuHandler = std::function<void(AppHandle&, TrayMenu&, std::string_view item_id)>;
using TrayIconHandler = std::function<void(AppHandle&, const TrayIconEvent&)>;

struct TrayIconOptions {
  std::string id;
  std::string tooltip;
  std::vector<TrayMenuItem> menu;
  // Off: a left click goes to the icon handler and the menu opens on the platform's usual
  // right click.
  bool menu_on_left_click = true;
  std::optional<Icon> image;
  TrayMenuHandler on_menu;
  TrayIconHandler on_icon;
};

enum class MessageDialogKind { info, warning, error };

// A message dialog with one OK button.
struct MessageDialogOptions {
  MessageDialogKind kind = MessageDialogKind::info;
  std::string title;
  std::string message;
  // The window the dialog belongs to; none shows it without a parent.
  std::optional<std::string> parent_window;
};

}  // namespace zintrel::host
