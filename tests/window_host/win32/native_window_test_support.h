// What the native-window suites share: an owner that keeps the windows as the application does
// and records what they report.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/fake_app.h"
#include "window_host/win32/native_window.h"

#include <gtest/gtest.h>

namespace zintrel::window_host::win32 {

// Owns the windows as the application does; hides a window instead of closing it while
// `hide_on_close` is set, as background mode does.
class TestWindowOwner final : public NativeWindowOwner {
 public:
  host::AppHandle& owner_app() override { return app; }
  NativeWindow* window_named(std::string_view label) override {
    const auto it = windows.find(label);
    return it == windows.end() || it->second->closed() ? nullptr : it->second.get();
  }
  void on_window_event(NativeWindow& window, host::WindowEvent& event) override {
    events.push_back(event);
    if (event.kind == host::WindowEventKind::close_requested && hide_on_close) {
      if (window.hide().ok()) event.prevent_close = true;
    }
  }
  void on_window_destroyed(NativeWindow& window) override { destroyed.push_back(window.label()); }

  std::size_t count(host::WindowEventKind kind) const {
    std::size_t found = 0;
    for (const auto& event : events) found += event.kind == kind ? 1 : 0;
    return found;
  }
  // The latest event of the kind, or null.
  const host::WindowEvent* last(host::WindowEventKind kind) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
      if (it->kind == kind) return &*it;
    }
    return nullptr;
  }

  zintrel::testing::FakeApp app{std::nullopt};
  std::map<std::string, std::unique_ptr<NativeWindow>, std::less<>> windows;
  std::vector<host::WindowEvent> events;
  std::vector<std::string> destroyed;
  bool hide_on_close = false;
};

// A stand-in for the web view's window: a child that takes the pointer as a page does.
inline HWND make_content_window(HWND parent) {
  static constexpr wchar_t kClass[] = L"ZintrelTestContent";
  WNDCLASSW type{};
  type.lpfnWndProc = ::DefWindowProcW;
  type.hInstance = ::GetModuleHandleW(nullptr);
  type.lpszClassName = kClass;
  ::RegisterClassW(&type);
  return ::CreateWindowExW(0, kClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent, nullptr,
                           type.hInstance, nullptr);
}

// The window of `top_level` that lies under the screen point `at`, top-most first: one of its
// children, or itself.
inline HWND window_at(HWND top_level, POINT at) {
  ::ScreenToClient(top_level, &at);
  const HWND child = ::ChildWindowFromPointEx(top_level, at, CWP_SKIPINVISIBLE);
  return child ? child : top_level;
}

// Checks a frameless window that may be resized, with `content` placed in it: the page reaches
// every edge of the visible window, the system keeps the frame's left, right and bottom borders
// around it, and the pointer at every edge and corner finds the window's resize edge, the top
// edge above the content included.
inline void expect_page_to_every_edge(NativeWindow& window, HWND content) {
  const HWND handle = window.handle();
  RECT outer{};
  ::GetWindowRect(handle, &outer);
  RECT client{};
  ::GetClientRect(handle, &client);
  POINT origin{0, 0};
  ::ClientToScreen(handle, &origin);
  RECT kept{0, 0, 0, 0};
  ::AdjustWindowRectExForDpi(&kept, static_cast<DWORD>(::GetWindowLongPtrW(handle, GWL_STYLE)),
                             FALSE, static_cast<DWORD>(::GetWindowLongPtrW(handle, GWL_EXSTYLE)),
                             ::GetDpiForWindow(handle));
  // The client area is the window less the frame's borders but for its top.
  EXPECT_EQ(origin.x - outer.left, -kept.left);
  EXPECT_EQ(origin.y, outer.top);
  EXPECT_EQ(outer.right - (origin.x + client.right), kept.right);
  EXPECT_EQ(outer.bottom - (origin.y + client.bottom), kept.bottom);
  // The content takes all of it.
  const RECT bounds = window.content_bounds();
  EXPECT_TRUE(::EqualRect(&bounds, &client));
  RECT placed{};
  ::GetWindowRect(content, &placed);
  EXPECT_EQ(placed.left, origin.x);
  EXPECT_EQ(placed.top, origin.y);
  EXPECT_EQ(placed.right - placed.left, client.right);
  EXPECT_EQ(placed.bottom - placed.top, client.bottom);

  struct Case {
    const char* name;
    POINT at;
    LRESULT hit;
  };
  const LONG left = origin.x;
  const LONG right = origin.x + client.right;
  const LONG mid_x = (outer.left + outer.right) / 2;
  const LONG mid_y = (outer.top + outer.bottom) / 2;
  const Case cases[] = {
      {"left", {outer.left + 1, mid_y}, HTLEFT},
      {"right", {outer.right - 2, mid_y}, HTRIGHT},
      {"bottom", {mid_x, outer.bottom - 2}, HTBOTTOM},
      {"bottom left", {outer.left + 1, outer.bottom - 2}, HTBOTTOMLEFT},
      {"bottom right", {outer.right - 2, outer.bottom - 2}, HTBOTTOMRIGHT},
      {"top, over the page", {mid_x, outer.top + 1}, HTTOP},
      {"top left, over the page", {left + 1, outer.top + 1}, HTTOPLEFT},
      {"top right, over the page", {right - 2, outer.top + 1}, HTTOPRIGHT},
      {"top left, on the border", {outer.left + 1, outer.top + 1}, HTTOPLEFT},
      {"below the top edge", {mid_x, outer.top + 24}, HTCLIENT},
      {"inside", {mid_x, mid_y}, HTCLIENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The window under the point answers for it: the content inside, the window's top edge over
    // the page, the window itself on the borders it keeps. (Found by place: Wine leaves the
    // borders of a window with the system's frame styles to the X window manager, and its
    // WindowFromPoint does not find the window there.)
    EXPECT_EQ(::SendMessageW(window_at(handle, c.at), WM_NCHITTEST, 0, MAKELPARAM(c.at.x, c.at.y)),
              c.hit);
    EXPECT_EQ(window_at(handle, c.at) == content, c.hit == HTCLIENT);
    if (c.hit != HTCLIENT) {
      EXPECT_EQ(::SendMessageW(handle, WM_NCHITTEST, 0, MAKELPARAM(c.at.x, c.at.y)), c.hit);
    }
  }
  EXPECT_EQ(::WindowFromPoint(POINT{mid_x, mid_y}), content);
}

}  // namespace zintrel::window_host::win32
