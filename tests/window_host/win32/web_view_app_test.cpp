// The application's events reaching the pages of its windows' web views: the running Windows
// host with real native windows (on the virtual display) and web views made of the generated
// doubles, handed in where the loader's entry points are found.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "window_host/win32/web_view_test_support.h"
#include "window_host/win32/win32_app.h"

namespace zintrel::window_host::win32 {
namespace {

using testing::FakeEnvironment;
using testing::FakeWebView;

host::WindowConfig window_config(std::string label, std::string url) {
  host::WindowConfig config;
  config.label = std::move(label);
  config.url = std::move(url);
  config.width = 320;
  config.height = 200;
  config.focus = false;
  return config;
}

// The application with its one configured window, `main`.
host::AppContext main_only_context() {
  host::AppContext context;
  context.identifier = "com.oskel.zintrel-app";
  context.product_name = "zintrel-app";
  context.windows.push_back(window_config("main", "index.html"));
  return context;
}

WebViewLoading loading_from(FakeEnvironment& environment) {
  return [&environment]() -> Expected<WebViewEntryPoints, WebViewFailure> {
    return environment.loader();
  };
}

// The overlay's web view cannot be made: only the overlay closes, the main window and its page
// go on, and opening the overlay again asks for a web view anew.
TEST(WebViewAppTest, AFailingHudWebViewClosesOnlyTheHud) {
  FakeEnvironment environment;
  FakeWebView main;
  FakeWebView hud;
  Win32App app(main_only_context(), host::ManagedStates(), nullptr, loading_from(environment));

  bool hud_open_after_failure = true;
  bool main_open_after_failure = false;
  bool reopened = false;
  bool main_view_closed = true;
  std::size_t asked_after_reopening = 0;
  std::vector<std::string> main_received;
  std::thread closer;
  auto ran = app.run([&](host::AppHandle& handle) -> Status {
    environment.arrive();
    environment.controller_arrives(0, main);
    if (auto made = handle.create_window(window_config("hud", "overlay.html")); !made.ok()) {
      return Fail(made.error());
    }
    environment.controller_fails(1, E_ACCESSDENIED);
    closer = std::thread([&] {
      // Behind the failure's report and the window's release, which the loop runs in turn.
      for (int turn = 0; turn < 50 && handle.get_window("hud"); ++turn) ::Sleep(10);
      hud_open_after_failure = handle.get_window("hud") != nullptr;
      main_open_after_failure = handle.get_window("main") != nullptr;
      handle.emit_to("main", "still-here", "null");
      reopened = handle.create_window(window_config("hud", "overlay.html")).ok();
      (void)handle.get_window("main");
      asked_after_reopening = environment.controllers_asked.size();
      main_received = main.posted;
      main_view_closed = main.closed;
      if (host::Window* window = handle.get_window("main")) (void)window->close();
    });
    return Ok();
  });
  closer.join();
  ASSERT_TRUE(ran.ok()) << ran.error();
  EXPECT_FALSE(hud_open_after_failure);
  EXPECT_TRUE(main_open_after_failure);
  EXPECT_EQ(main_received, (std::vector<std::string>{R"({"event":"still-here","payload":null})"}));
  EXPECT_TRUE(reopened);
  EXPECT_EQ(asked_after_reopening, 3u) << "opening the overlay again asked for no web view";
  EXPECT_FALSE(main_view_closed);
}

TEST(WebViewAppTest, EmitReachesEveryPageAndEmitToOnlyItsWindowsPageInOrder) {
  FakeEnvironment environment;
  FakeWebView main;
  FakeWebView hud;
  Win32App app(main_only_context(), host::ManagedStates(), nullptr, loading_from(environment));

  // What each page had received when the events had been carried out, read behind them.
  std::vector<std::string> main_received;
  std::vector<std::string> hud_received;
  std::thread closer;
  auto ran = app.run([&](host::AppHandle& handle) -> Status {
    environment.arrive();
    environment.controller_arrives(0, main);
    auto made = handle.create_window(window_config("hud", "overlay.html"));
    if (!made.ok()) return Fail(made.error());
    environment.controller_arrives(1, hud);
    // From a worker as the commands send them, and from the loop itself.
    std::thread worker([&handle] {
      handle.emit("game-session-changed", "18446744073709551615");
      handle.emit_to("hud", "hud-compact", "true");
    });
    worker.join();
    handle.emit_to("main", "app-reopened", "null");
    handle.emit_to("gone", "app-reopened", "null");
    closer = std::thread([&] {
      // Carried to the loop behind the events, so they have been handed to the pages.
      host::Window* main_window = handle.get_window("main");
      main_received = main.posted;
      hud_received = hud.posted;
      if (host::Window* hud_window = handle.get_window("hud")) (void)hud_window->close();
      if (main_window) (void)main_window->close();
    });
    return Ok();
  });
  closer.join();
  ASSERT_TRUE(ran.ok()) << ran.error();
  EXPECT_EQ(main_received, (std::vector<std::string>{
                               R"({"event":"game-session-changed","payload":18446744073709551615})",
                               R"({"event":"app-reopened","payload":null})"}));
  EXPECT_EQ(hud_received, (std::vector<std::string>{
                              R"({"event":"game-session-changed","payload":18446744073709551615})",
                              R"({"event":"hud-compact","payload":true})"}));
}

TEST(WebViewAppTest, TheHudWindowShowsWhatLiesBelowAndLetsClicksThrough) {
  FakeEnvironment environment;
  FakeWebView main;
  FakeWebView hud;
  Win32App app(main_only_context(), host::ManagedStates(), nullptr, loading_from(environment));
  host::WindowConfig overlay = window_config("hud", "overlay.html");
  overlay.title = "hud under test";
  overlay.decorations = false;
  overlay.transparent = true;
  overlay.always_on_top = true;
  overlay.skip_taskbar = true;
  overlay.resizable = false;
  overlay.x = 40;
  overlay.y = 40;

  HWND hit_before = nullptr;
  HWND hit_through = nullptr;
  HWND hit_after = nullptr;
  HWND overlay_window = nullptr;
  LONG_PTR styles_through = 0;
  bool layered_through = false;
  std::thread closer;
  auto ran = app.run([&](host::AppHandle& handle) -> Status {
    environment.arrive();
    environment.controller_arrives(0, main);
    auto made = handle.create_window(overlay);
    if (!made.ok()) return Fail(made.error());
    environment.controller_arrives(1, hud);
    closer = std::thread([&] {
      overlay_window = ::FindWindowW(nullptr, L"hud under test");
      RECT area{};
      ::GetWindowRect(overlay_window, &area);
      const POINT middle{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
      hit_before = ::GetAncestor(::WindowFromPoint(middle), GA_ROOT);
      if (host::Window* window = handle.get_window("hud")) {
        (void)window->set_ignore_cursor_events(true);
        hit_through = ::GetAncestor(::WindowFromPoint(middle), GA_ROOT);
        styles_through = ::GetWindowLongPtrW(overlay_window, GWL_EXSTYLE);
        COLORREF key = 0;
        BYTE alpha = 0;
        DWORD how = 0;
        layered_through = ::GetLayeredWindowAttributes(overlay_window, &key, &alpha, &how);
        (void)window->set_ignore_cursor_events(false);
        hit_after = ::GetAncestor(::WindowFromPoint(middle), GA_ROOT);
        (void)window->close();
      }
      if (host::Window* window = handle.get_window("main")) (void)window->close();
    });
    return Ok();
  });
  closer.join();
  ASSERT_TRUE(ran.ok()) << ran.error();
  // The page paints only its panel: the web view's own background is clear.
  ASSERT_TRUE(hud.background.has_value());
  EXPECT_EQ(hud.background->A, 0);
  EXPECT_FALSE(main.background.has_value());
  ASSERT_NE(overlay_window, nullptr);
  EXPECT_EQ(hit_before, overlay_window);
  EXPECT_NE(hit_through, overlay_window) << "a click on the overlay still reaches it";
  EXPECT_EQ(hit_after, overlay_window) << "the overlay does not take clicks again";
  // The window itself shows what lies below where the page paints nothing, without a
  // redirection surface, and keeps that while clicks go through: no opacity of the layered
  // window, which would turn it into an opaque sheet.
  EXPECT_EQ(styles_through & WS_EX_NOREDIRECTIONBITMAP, WS_EX_NOREDIRECTIONBITMAP);
  EXPECT_EQ(styles_through & (WS_EX_LAYERED | WS_EX_TRANSPARENT),
            WS_EX_LAYERED | WS_EX_TRANSPARENT);
  EXPECT_FALSE(layered_through);
}

TEST(WebViewAppTest, TheWebViewFollowsEverySizeOfItsWindow) {
  FakeEnvironment environment;
  FakeWebView main;
  host::AppContext context = main_only_context();
  context.windows.back().title = "main under test";
  // Frameless as the application's own, whose frame the window partly removes.
  context.windows.back().decorations = false;
  Win32App app(std::move(context), host::ManagedStates(), nullptr, loading_from(environment));
  RECT client_before{};
  RECT client_after{};
  std::vector<RECT> bounds_before;
  std::vector<RECT> bounds_after;
  std::atomic<int> moves{0};
  int moves_before = 0;
  int moves_after = 0;
  main.controller.on_NotifyParentWindowPositionChanged = [&moves] {
    ++moves;
    return S_OK;
  };
  std::thread closer;
  auto ran = app.run([&](host::AppHandle& handle) -> Status {
    environment.arrive();
    environment.controller_arrives(0, main);
    closer = std::thread([&] {
      const HWND window = ::FindWindowW(nullptr, L"main under test");
      host::Window* main_window = handle.get_window("main");
      ::GetClientRect(window, &client_before);
      bounds_before = main.bounds;
      (void)main_window->set_size(640, 480);
      (void)handle.get_window("main");  // behind what the resize queued
      ::GetClientRect(window, &client_after);
      bounds_after = main.bounds;
      moves_before = moves;
      ::SetWindowPos(window, nullptr, 120, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      (void)handle.get_window("main");
      moves_after = moves;
      (void)main_window->close();
    });
    return Ok();
  });
  closer.join();
  ASSERT_TRUE(ran.ok()) << ran.error();
  ASSERT_FALSE(bounds_before.empty());
  ASSERT_GT(bounds_after.size(), bounds_before.size());
  // The web view takes the whole client area, before and after the resize.
  EXPECT_TRUE(::EqualRect(&bounds_before.back(), &client_before));
  EXPECT_TRUE(::EqualRect(&bounds_after.back(), &client_after));
  EXPECT_GT(client_after.right, client_before.right);
  // A move of the window is told to the web view.
  EXPECT_GT(moves_after, moves_before);
}

}  // namespace
}  // namespace zintrel::window_host::win32
