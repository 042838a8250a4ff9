// The Windows host's native windows, made from WindowConfig, under Wine with a virtual display
// and without a WebView2 Runtime: a plain child window of the test stands in for the web view's.
#include "window_host/win32/native_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "config/app_config.h"
#include "support/fake_app.h"
#include "window_host/win32/main_thread.h"

#include "desktop_test_support.h"
#include "native_window_test_support.h"

namespace zintrel::window_host::win32 {
namespace {

using host::WindowEventKind;

RECT window_rect(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  return rect;
}

// The client area in screen coordinates.
RECT client_on_screen(HWND window) {
  RECT rect{};
  ::GetClientRect(window, &rect);
  ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

RECT work_area_of(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  return monitor.rcWork;
}

int width_of(const RECT& rect) { return rect.right - rect.left; }
int height_of(const RECT& rect) { return rect.bottom - rect.top; }

host::WindowConfig hud_config() {
  host::WindowConfig config;
  config.label = "hud";
  config.url = "overlay.html";
  config.width = 300;
  config.height = 120;
  config.x = 40;
  config.y = 50;
  config.decorations = false;
  config.transparent = true;
  config.always_on_top = true;
  config.skip_taskbar = true;
  config.shadow = false;
  config.resizable = false;
  config.focus = false;
  return config;
}

class NativeWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = MainThread::create();
    ASSERT_TRUE(made.ok()) << made.error();
    loop_ = std::move(*made);
  }

  void TearDown() override {
    owner_.windows.clear();
    zintrel::testing::pump_pending();
  }

  NativeWindow& open(const host::WindowConfig& config) {
    auto made = NativeWindow::create(owner_, *loop_, config);
    EXPECT_TRUE(made.ok()) << made.error();
    NativeWindow& window = **made;
    owner_.windows[config.label] = std::move(*made);
    window.open();
    zintrel::testing::pump_pending();
    return window;
  }

  TestWindowOwner owner_;
  std::unique_ptr<MainThread> loop_;
};

TEST_F(NativeWindowTest, StylesFollowTheConfiguration) {
  host::WindowConfig decorated;
  decorated.label = "decorated";
  struct Case {
    const char* name;
    host::WindowConfig config;
    LONG_PTR has;
    LONG_PTR lacks;
    LONG_PTR extended_has;
    LONG_PTR extended_lacks;
    bool frame_removed;
  };
  const Case cases[] = {
      // Frameless, with the system's frame styles for snapping and the task bar's minimise.
      {"main", main_window_config(),
       WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, WS_POPUP, 0,
       WS_EX_TOOLWINDOW | WS_EX_TOPMOST, true},
      {"hud", hud_config(), WS_POPUP, WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX,
       WS_EX_TOOLWINDOW | WS_EX_TOPMOST, 0, false},
      {"decorated", decorated, WS_CAPTION | WS_THICKFRAME, WS_POPUP, 0, WS_EX_TOOLWINDOW, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NativeWindow& window = open(c.config);
    const LONG_PTR style = ::GetWindowLongPtrW(window.handle(), GWL_STYLE);
    const LONG_PTR extended = ::GetWindowLongPtrW(window.handle(), GWL_EXSTYLE);
    EXPECT_EQ(style & c.has, c.has);
    EXPECT_EQ(style & c.lacks, 0);
    EXPECT_EQ(extended & c.extended_has, c.extended_has);
    EXPECT_EQ(extended & c.extended_lacks, 0);
    // Without a frame the client area is the whole window, at the configured size.
    const RECT outer = window_rect(window.handle());
    const RECT client = client_on_screen(window.handle());
    EXPECT_EQ(c.frame_removed || !c.config.decorations,
              width_of(outer) == width_of(client) && height_of(outer) == height_of(client));
    EXPECT_EQ(width_of(client), static_cast<int>(c.config.width));
    EXPECT_EQ(height_of(client), static_cast<int>(c.config.height));
  }
}

TEST_F(NativeWindowTest, HudOpensAtItsPlaceWithoutTakingTheFocus) {
  host::WindowConfig other;
  other.label = "other";
  NativeWindow& focused = open(other);
  ::SetForegroundWindow(focused.handle());
  zintrel::testing::pump_pending();
  ASSERT_EQ(::GetForegroundWindow(), focused.handle());

  NativeWindow& hud = open(hud_config());
  EXPECT_TRUE(::IsWindowVisible(hud.handle()));
  EXPECT_EQ(::GetForegroundWindow(), focused.handle());
  const RECT place = window_rect(hud.handle());
  EXPECT_EQ(place.left, 40);
  EXPECT_EQ(place.top, 50);
  // Not resizable by the user, yet sized by set_size.
  ASSERT_TRUE(hud.set_size(280, 90).ok());
  EXPECT_EQ(width_of(window_rect(hud.handle())), 280);
  EXPECT_EQ(height_of(window_rect(hud.handle())), 90);
}

// The overlay lets the pointer through to what lies below it, and takes it again.
TEST_F(NativeWindowTest, IgnoringCursorEventsPassesThePointerThrough) {
  host::WindowConfig below;
  below.label = "below";
  below.x = 0;
  below.y = 0;
  NativeWindow& under = open(below);
  NativeWindow& hud = open(hud_config());
  const RECT place = window_rect(hud.handle());
  const POINT centre{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
  ASSERT_EQ(::WindowFromPoint(centre), hud.handle());

  ASSERT_TRUE(hud.set_ignore_cursor_events(true).ok());
  zintrel::testing::pump_pending();
  EXPECT_EQ(::WindowFromPoint(centre), under.handle());
  EXPECT_TRUE(::IsWindowVisible(hud.handle()));

  ASSERT_TRUE(hud.set_ignore_cursor_events(false).ok());
  zintrel::testing::pump_pending();
  EXPECT_EQ(::WindowFromPoint(centre), hud.handle());
}

TEST_F(NativeWindowTest, MinimumSizeHoldsAgainstSmallerSizes) {
  NativeWindow& window = open(main_window_config());
  MINMAXINFO limits{};
  ::SendMessageW(window.handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, 820);
  EXPECT_EQ(limits.ptMinTrackSize.y, 600);

  ::SetWindowPos(window.handle(), nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(width_of(window_rect(window.handle())), 820);
  EXPECT_EQ(height_of(window_rect(window.handle())), 600);
  ASSERT_TRUE(window.set_size(900, 650).ok());
  EXPECT_EQ(width_of(window_rect(window.handle())), 900);
  EXPECT_EQ(height_of(window_rect(window.handle())), 650);
}

TEST_F(NativeWindowTest, MaximisedFillsTheWorkAreaAndRestores) {
  NativeWindow& window = open(main_window_config());
  const RECT before = window_rect(window.handle());
  const size_t resizes = owner_.count(WindowEventKind::resized);

  auto toggled = host::run_window_operation(window, "toggle_maximize", JsonValue());
  ASSERT_TRUE(toggled.ok()) << toggled.error();
  zintrel::testing::pump_pending();
  EXPECT_TRUE(window.is_maximized());
  const RECT client = client_on_screen(window.handle());
  const RECT work = work_area_of(window.handle());
  EXPECT_EQ(client.left, work.left);
  EXPECT_EQ(client.top, work.top);
  EXPECT_EQ(client.right, work.right);
  EXPECT_EQ(client.bottom, work.bottom);
  // No resize band while maximised: the content takes the whole client area.
  const RECT content = window.content_bounds();
  EXPECT_EQ(width_of(content), width_of(client));
  EXPECT_EQ(height_of(content), height_of(client));
  EXPECT_GT(owner_.count(WindowEventKind::resized), resizes);

  ASSERT_TRUE(host::run_window_operation(window, "toggle_maximize", JsonValue()).ok());
  zintrel::testing::pump_pending();
  EXPECT_FALSE(window.is_maximized());
  const RECT after = window_rect(window.handle());
  EXPECT_EQ(width_of(after), width_of(before));
  EXPECT_EQ(height_of(after), height_of(before));
}

TEST_F(NativeWindowTest, HideShowAndCloseVetoedByBackgroundMode) {
  NativeWindow& window = open(main_window_config());
  ASSERT_TRUE(window.hide().ok());
  EXPECT_FALSE(*window.is_visible());
  ASSERT_TRUE(window.show().ok());
  EXPECT_TRUE(*window.is_visible());

  // The system's close, as the title bar's close asks for it.
  owner_.hide_on_close = true;
  window.request_close();
  zintrel::testing::pump_pending();
  EXPECT_EQ(owner_.count(WindowEventKind::close_requested), 1u);
  EXPECT_TRUE(::IsWindow(window.handle()));
  EXPECT_FALSE(*window.is_visible());
  EXPECT_TRUE(owner_.destroyed.empty());

  owner_.hide_on_close = false;
  ASSERT_TRUE(window.show().ok());
  HWND handle = window.handle();
  window.request_close();
  zintrel::testing::pump_pending();
  EXPECT_FALSE(::IsWindow(handle));
  EXPECT_EQ(owner_.count(WindowEventKind::destroyed), 1u);
  EXPECT_EQ(owner_.destroyed, std::vector<std::string>{"main"});
  EXPECT_EQ(window.show().error(), "the window is closed");
}

TEST_F(NativeWindowTest, HandsOutItsHandleOnlyWhileItIsOpen) {
  NativeWindow& window = open(hud_config());
  const host::NativeWindowHandle open_handle = window.native_handle();
  EXPECT_EQ(open_handle.kind, host::NativeWindowHandle::Kind::win32_hwnd);
  EXPECT_EQ(open_handle.pointer, window.handle());
  ASSERT_TRUE(window.close().ok());
  zintrel::testing::pump_pending();
  const host::NativeWindowHandle closed_handle = window.native_handle();
  EXPECT_EQ(closed_handle.kind, host::NativeWindowHandle::Kind::none);
  EXPECT_EQ(closed_handle.pointer, nullptr);
}

// The content covers the client area but for the band along the edges, where the window
// itself answers the hit test with the edge the pointer is on.
TEST_F(NativeWindowTest, ResizeBandStaysOutsideTheContent) {
  NativeWindow& window = open(main_window_config());
  HWND child = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                 window.handle(), nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  window.set_content(WindowContent{[child](const RECT& bounds) {
                                     ::MoveWindow(child, bounds.left, bounds.top, width_of(bounds),
                                                  height_of(bounds), TRUE);
                                   },
                                   nullptr});
  zintrel::testing::pump_pending();
  const RECT outer = window_rect(window.handle());
  const RECT content = window.content_bounds();
  const int band = content.left;
  ASSERT_GT(band, 0);
  EXPECT_EQ(width_of(outer) - width_of(content), 2 * band);

  struct Case {
    const char* name;
    POINT at;
    LRESULT hit;
  };
  const int mid_x = (outer.left + outer.right) / 2;
  const int mid_y = (outer.top + outer.bottom) / 2;
  const Case cases[] = {
      {"left", {outer.left + 1, mid_y}, HTLEFT},
      {"right", {outer.right - 1, mid_y}, HTRIGHT},
      {"top", {mid_x, outer.top + 1}, HTTOP},
      {"bottom", {mid_x, outer.bottom - 1}, HTBOTTOM},
      {"top left", {outer.left + 1, outer.top + 1}, HTTOPLEFT},
      {"bottom right", {outer.right - 1, outer.bottom - 1}, HTBOTTOMRIGHT},
      {"inside", {mid_x, mid_y}, HTCLIENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(::SendMessageW(window.handle(), WM_NCHITTEST, 0, MAKELPARAM(c.at.x, c.at.y)), c.hit);
    POINT in_client = c.at;
    ::ScreenToClient(window.handle(), &in_client);
    // The pointer over the band reaches the window, not the content.
    EXPECT_EQ(::ChildWindowFromPointEx(window.handle(), in_client, CWP_SKIPINVISIBLE),
              c.hit == HTCLIENT ? child : window.handle());
  }

  // The content follows a change of size.
  ASSERT_TRUE(window.set_size(900, 640).ok());
  RECT placed{};
  ::GetWindowRect(child, &placed);
  EXPECT_EQ(width_of(placed), 900 - 2 * band);
  EXPECT_EQ(height_of(placed), 640 - 2 * band);
}

// Watches a window's messages through a subclass, as the system's move loop sends them.
class MoveLoopWatch {
 public:
  explicit MoveLoopWatch(HWND window) : window_(window) {
    ::SetPropW(window, kProperty, this);
    previous_ = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&procedure)));
  }
  ~MoveLoopWatch() {
    ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    ::RemovePropW(window_, kProperty);
  }
  std::atomic<bool> entered{false};
  std::atomic<bool> exited{false};

 private:
  static constexpr wchar_t kProperty[] = L"zintrel-test-move-loop";
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = static_cast<MoveLoopWatch*>(::GetPropW(window, kProperty));
    if (message == WM_ENTERSIZEMOVE) {
      self->entered = true;
      // The button goes up while the loop runs, as the user lets go of it.
      ::PostMessageW(window, WM_LBUTTONUP, 0, 0);
    }
    if (message == WM_EXITSIZEMOVE) self->exited = true;
    return ::CallWindowProcW(self->previous_, window, message, wparam, lparam);
  }
  HWND window_;
  WNDPROC previous_ = nullptr;
};

TEST_F(NativeWindowTest, StartDraggingRunsTheMoveLoopUntilTheButtonIsReleased) {
  for (const host::WindowConfig& config : {main_window_config(), hud_config()}) {
    SCOPED_TRACE(config.label);
    NativeWindow& window = open(config);
    MoveLoopWatch watch(window.handle());
    auto dragged = host::run_window_operation(window, "start_dragging", JsonValue());
    ASSERT_TRUE(dragged.ok()) << dragged.error();
    // Answered before the loop starts, which runs from the posted press.
    EXPECT_FALSE(watch.entered);
    zintrel::testing::pump_pending();
    EXPECT_TRUE(watch.entered);
    EXPECT_TRUE(watch.exited);
  }
}

TEST_F(NativeWindowTest, OperationsFromAnotherThreadRunOnTheLoop) {
  NativeWindow& window = open(main_window_config());
  std::atomic<bool> done{false};
  Status hidden = Fail("not run");
  Result<double> scale = Fail("not run");
  std::thread worker([&] {
    hidden = window.hide();
    scale = window.scale_factor();
    done = true;
  });
  while (!done) {
    zintrel::testing::pump_pending();
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  worker.join();
  EXPECT_TRUE(hidden.ok());
  EXPECT_FALSE(::IsWindowVisible(window.handle()));
  ASSERT_TRUE(scale.ok());
  EXPECT_EQ(*scale, ::GetDpiForWindow(window.handle()) / 96.0);
}

TEST_F(NativeWindowTest, MovedEventsCarryPhysicalPixels) {
  NativeWindow& window = open(hud_config());
  owner_.events.clear();
  ::SetWindowPos(window.handle(), nullptr, 200, 150, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_EQ(owner_.count(WindowEventKind::moved), 1u);
  EXPECT_EQ(owner_.events.back().x, 200);
  EXPECT_EQ(owner_.events.back().y, 150);
}

}  // namespace
}  // namespace zintrel::window_host::win32
