// What the suites of the Windows host's desktop pieces share: finding the windows the system
// shows (dialogs, menus, the notification area's icons), answering them from a watcher thread
// while the test's thread waits in their modal loop, and pumping that thread's messages.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zintrel::testing {

inline constexpr auto kWindowWait = std::chrono::seconds(20);

// Polls for a top-level window of the class (and title, unless null) until it is there and
// visible; null when none showed within the wait.
inline HWND wait_for_window(const wchar_t* class_name, const wchar_t* title,
                            std::chrono::milliseconds wait = kWindowWait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < deadline) {
    HWND found = ::FindWindowW(class_name, title);
    if (found != nullptr && ::IsWindowVisible(found)) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return nullptr;
}

// A dialog box (the system's "#32770" windows) with this title.
inline HWND wait_for_dialog(const wchar_t* title) { return wait_for_window(L"#32770", title); }

// The dialog box owned by `owner`, such as a file dialog's question, or null.
inline HWND wait_for_dialog_owned_by(HWND owner, std::chrono::milliseconds wait = kWindowWait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  do {
    for (HWND found = ::FindWindowExW(nullptr, nullptr, L"#32770", nullptr); found != nullptr;
         found = ::FindWindowExW(nullptr, found, L"#32770", nullptr)) {
      if (::GetWindow(found, GW_OWNER) == owner && ::IsWindowVisible(found)) return found;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < deadline);
  return nullptr;
}

inline std::wstring window_text(HWND window) {
  wchar_t buffer[1024] = L"";
  ::GetWindowTextW(window, buffer, 1024);
  return buffer;
}

inline std::wstring item_text(HWND dialog, int id) { return window_text(::GetDlgItem(dialog, id)); }

// Presses a button of a dialog box as a click on it would.
inline void press(HWND dialog, int button) {
  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, button)));
}

// The windows Wine's shell shows for the notification-area icons, each a child of a tray window
// of its own when the display has no notification area.
inline std::set<HWND> wine_tray_icons() {
  std::set<HWND> icons;
  HWND tray = ::FindWindowW(L"__winex11_standalone_tray", nullptr);
  for (HWND icon = ::FindWindowExW(tray, nullptr, L"__winex11_tray_icon", nullptr); icon;
       icon = ::FindWindowExW(tray, icon, L"__winex11_tray_icon", nullptr)) {
    icons.insert(icon);
  }
  return icons;
}

// Runs a function on a thread of its own, joined when this goes; for answering what the test's
// own thread shows and waits for.
class Watcher {
 public:
  explicit Watcher(std::function<void()> work) : thread_(std::move(work)) {}
  ~Watcher() { thread_.join(); }
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

 private:
  std::thread thread_;
};

// Dispatches what is queued for the calling thread's windows, without waiting for more.
inline void pump_pending() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

// Dispatches the calling thread's messages until `done` holds or the wait ends; whether it held.
inline bool pump_until(const std::function<bool()>& done,
                       std::chrono::milliseconds wait = kWindowWait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (true) {
    pump_pending();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// Dispatches the calling thread's messages for a while, for what may still arrive.
inline void pump_for(std::chrono::milliseconds time) {
  (void)pump_until([] { return false; }, time);
}

}  // namespace zintrel::testing
