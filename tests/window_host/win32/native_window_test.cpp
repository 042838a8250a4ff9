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
  };
  const Case cases[] = {
      // Frameless, with the system's frame styles for snapping and the task bar's minimise.
      {"main", main_window_config(),
       WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, WS_POPUP, 0,
       WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOREDIRECTIONBITMAP},
      // Transparent: no redirection surface, so what lies below shows where the page paints
      // nothing.
      {"hud", hud_config(), WS_POPUP, WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX,
       WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOREDIRECTIONBITMAP, WS_EX_LAYERED},
      {"decorated", decorated, WS_CAPTION | WS_THICKFRAME, WS_POPUP, 0,
       WS_EX_TOOLWINDOW | WS_EX_NOREDIRECTIONBITMAP},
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
    // A pop-up's client area is the whole window; the others keep the frame or part of it. The
    // client area has the configured size.
    const RECT outer = window_rect(window.handle());
    const RECT client = client_on_screen(window.handle());
    EXPECT_EQ(!c.config.decorations && !c.config.resizable,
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

// The overlay lets the pointer through to what lies below it, and takes it again, each time
// drawn as it was. A transparent window keeps no redirection surface and gets no opacity of its
// own, which would make it an opaque sheet; an opaque one is layered wholly opaque, since a
// layered window with a surface is not drawn until told how.
TEST_F(NativeWindowTest, IgnoringCursorEventsPassesThePointerThroughAndKeepsTheLook) {
  host::WindowConfig below;
  below.label = "below";
  below.x = 0;
  below.y = 0;
  NativeWindow& under = open(below);
  constexpr LONG_PTR kPassThrough = WS_EX_LAYERED | WS_EX_TRANSPARENT;
  for (const bool transparent : {true, false}) {
    SCOPED_TRACE(transparent ? "transparent" : "opaque");
    host::WindowConfig config = hud_config();
    config.label = transparent ? "transparent" : "opaque";
    config.transparent = transparent;
    NativeWindow& hud = open(config);
    const RECT place = window_rect(hud.handle());
    const POINT centre{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
    ASSERT_EQ(::WindowFromPoint(centre), hud.handle());
    const auto extended = [&hud] { return ::GetWindowLongPtrW(hud.handle(), GWL_EXSTYLE); };
    const LONG_PTR own_surface = transparent ? 0 : WS_EX_NOREDIRECTIONBITMAP;
    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE(round);
      ASSERT_TRUE(hud.set_ignore_cursor_events(true).ok());
      zintrel::testing::pump_pending();
      EXPECT_EQ(::WindowFromPoint(centre), under.handle());
      EXPECT_TRUE(::IsWindowVisible(hud.handle()));
      EXPECT_EQ(extended() & (kPassThrough | WS_EX_NOREDIRECTIONBITMAP),
                kPassThrough | (WS_EX_NOREDIRECTIONBITMAP & ~own_surface));
      COLORREF key = 0;
      BYTE alpha = 0;
      DWORD how = 0;
      const bool layered = ::GetLayeredWindowAttributes(hud.handle(), &key, &alpha, &how);
      if (transparent) {
        EXPECT_FALSE(layered) << "an opacity of the layered window hides what lies below it";
      } else {
        EXPECT_TRUE(layered);
        EXPECT_EQ(alpha, 255);
        EXPECT_EQ(how, static_cast<DWORD>(LWA_ALPHA));
      }

      ASSERT_TRUE(hud.set_ignore_cursor_events(false).ok());
      zintrel::testing::pump_pending();
      EXPECT_EQ(::WindowFromPoint(centre), hud.handle());
      EXPECT_EQ(extended() & (kPassThrough | WS_EX_NOREDIRECTIONBITMAP),
                WS_EX_NOREDIRECTIONBITMAP & ~own_surface);
    }
    ASSERT_TRUE(hud.close().ok());
    zintrel::testing::pump_pending();
  }
}

TEST_F(NativeWindowTest, MinimumSizeHoldsAgainstSmallerSizes) {
  NativeWindow& window = open(main_window_config());
  // The limits and sizes are the client area's; the window adds the borders it keeps.
  RECT client{};
  ::GetClientRect(window.handle(), &client);
  const RECT outer = window_rect(window.handle());
  const int frame_width = width_of(outer) - client.right;
  const int frame_height = height_of(outer) - client.bottom;
  MINMAXINFO limits{};
  ::SendMessageW(window.handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, 820 + frame_width);
  EXPECT_EQ(limits.ptMinTrackSize.y, 600 + frame_height);

  ::SetWindowPos(window.handle(), nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
  ::GetClientRect(window.handle(), &client);
  EXPECT_EQ(client.right, 820);
  EXPECT_EQ(client.bottom, 600);
  ASSERT_TRUE(window.set_size(900, 650).ok());
  ::GetClientRect(window.handle(), &client);
  EXPECT_EQ(client.right, 900);
  EXPECT_EQ(client.bottom, 650);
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
  // The content takes the whole client area.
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
  std::atomic<WPARAM> command{0};  // the latest WM_SYSCOMMAND's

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
    if (message == WM_SYSCOMMAND) self->command = wparam;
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

// The page reaches every edge of the window, and the window resizes from each of them, from its
// top edge over the page too.
TEST_F(NativeWindowTest, ThePageReachesEveryEdgeAndTheWindowResizesFromEach) {
  NativeWindow& window = open(main_window_config());
  const HWND content = make_content_window(window.handle());
  ASSERT_NE(content, nullptr);
  window.set_content(WindowContent{[content](const RECT& bounds) {
                                     ::MoveWindow(content, bounds.left, bounds.top,
                                                  width_of(bounds), height_of(bounds), TRUE);
                                   },
                                   nullptr, nullptr});
  zintrel::testing::pump_pending();
  {
    SCOPED_TRACE("as opened");
    expect_page_to_every_edge(window, content);
  }
  ASSERT_TRUE(window.set_size(900, 640).ok());
  RECT placed{};
  ::GetClientRect(content, &placed);
  EXPECT_EQ(placed.right, 900);
  EXPECT_EQ(placed.bottom, 640);
  {
    SCOPED_TRACE("resized");
    expect_page_to_every_edge(window, content);
  }

  // A press on the top edge over the page sizes the window from its top.
  MoveLoopWatch watch(window.handle());
  const RECT outer = window_rect(window.handle());
  const POINT top{(outer.left + outer.right) / 2, outer.top + 1};
  ::PostMessageW(window_at(window.handle(), top), WM_NCLBUTTONDOWN, HTTOP,
                 MAKELPARAM(top.x, top.y));
  zintrel::testing::pump_pending();
  EXPECT_TRUE(watch.entered);
  EXPECT_TRUE(watch.exited);
  EXPECT_EQ(watch.command, static_cast<WPARAM>(SC_SIZE | WMSZ_TOP));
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

// Every move reaches the owner in physical pixels, and the content, whose bounds in the window
// stay.
TEST_F(NativeWindowTest, MovesReachTheOwnerInPhysicalPixelsAndTheContent) {
  NativeWindow& window = open(hud_config());
  int content_moves = 0;
  window.set_content(WindowContent{nullptr, nullptr, [&content_moves] { ++content_moves; }});
  owner_.events.clear();
  ::SetWindowPos(window.handle(), nullptr, 200, 150, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_EQ(owner_.count(WindowEventKind::moved), 1u);
  EXPECT_EQ(owner_.events.back().x, 200);
  EXPECT_EQ(owner_.events.back().y, 150);
  EXPECT_EQ(content_moves, 1);
  ASSERT_TRUE(window.set_size(250, 90).ok());
  EXPECT_EQ(content_moves, 1);
  ::SetWindowPos(window.handle(), nullptr, 210, 150, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(content_moves, 2);
}

}  // namespace
}  // namespace zintrel::window_host::win32
