// The notification-area icon of the Windows host, with its menu: the shell's notify icon, owned
// by a hidden window of its own that receives the icon's mouse messages, the menu's choice and
// the shell's announcement that it (re)started.
//
// Everything here runs on the event-loop thread: the icon is made, changed and removed there, and
// its handlers are called there, one at a time.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <memory>
#include <string_view>

#include "common/result.h"
#include "host/app_handle.h"
#include "host/desktop.h"

namespace zintrel::window_host::win32 {

class TrayIcon final : public host::TrayMenu {
 public:
  // The shell's call that adds, changes and removes notification-area icons
  // (Shell_NotifyIconW); tests hand in their own.
  using ShellNotify = std::function<BOOL(DWORD message, NOTIFYICONDATAW* data)>;

  // The message the shell sends the hidden window for what happens on the icon.
  static constexpr UINT kIconMessage = WM_APP + 1;
  // The icon's number among the hidden window's icons (it has this one).
  static constexpr UINT kIconId = 1;

  // Builds the menu and the hidden window and puts the icon in the notification area. No
  // notification area at this moment is no failure: the icon appears when the shell announces
  // itself ("TaskbarCreated"), as it does again after every restart of the shell. Without an
  // image the icon shows the system's application icon. Fails when the menu or the window cannot
  // be made.
  //
  // The right button opens the menu; the left button does too when `menu_on_left_click` is set.
  // The icon handler hears the presses and releases of each button, double clicks and moves; a
  // left click reaches it once, as the release. The menu handler gets the chosen item's id.
  [[nodiscard]] static Result<std::unique_ptr<TrayIcon>> create(host::AppHandle& app,
                                                                host::TrayIconOptions settings,
                                                                ShellNotify notify = {});
  // Removes the icon from the notification area.
  ~TrayIcon() override;
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // Ticks or clears a check item. Fails for an id that names no check item.
  Status set_checked(std::string_view item_id, bool checked) override;

  // Whether the shell holds the icon now.
  bool in_notification_area() const { return added_; }
  // The hidden window the shell talks to, and the menu it opens.
  HWND window() const { return window_; }
  HMENU menu() const { return menu_; }

 private:
  TrayIcon(host::AppHandle& app, host::TrayIconOptions settings, ShellNotify notify);
  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // `window` is the hidden window, also while it is being made and `window_` is not set yet.
  LRESULT on_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void add_to_notification_area();
  void on_icon_message(WPARAM wparam, LPARAM lparam);
  void report(const host::TrayIconEvent& event);
  void open_menu(POINT at);

  host::AppHandle& app_;
  host::TrayIconOptions spec_;
  ShellNotify notify_;
  UINT taskbar_created_ = 0;
  HWND window_ = nullptr;
  HMENU menu_ = nullptr;
  HICON icon_ = nullptr;
  bool owns_icon_ = false;
  bool added_ = false;
  // The shell speaks the protocol of Windows Vista and later: the event in the low word, the
  // pointer's position in wparam. Older shells put the mouse message alone in lparam.
  bool version4_ = false;
};

}  // namespace zintrel::window_host::win32
