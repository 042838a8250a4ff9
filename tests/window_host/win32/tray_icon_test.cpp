// The notification-area icon under Wine's shell, which keeps its icons in a tray window of its
// own when the display has no notification area: each icon is a child window there, and a click
// on it reaches the icon's owner in the protocol of the Windows shell.
#include "window_host/win32/tray_icon.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "desktop_test_support.h"
#include "support/fake_app.h"

namespace zintrel::window_host::win32 {
namespace {

using host::TrayButtonState;
using host::TrayIconEvent;
using host::TrayMouseButton;
using testing::FakeApp;
using testing::kWindowWait;
using testing::pump_for;
using testing::pump_until;
using testing::Watcher;
using testing::wine_tray_icons;

struct Seen {
  TrayIconEvent::Kind kind;
  TrayMouseButton button;
  TrayButtonState state;
  friend bool operator==(const Seen&, const Seen&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Seen& seen) {
    return out << "{kind " << static_cast<int>(seen.kind) << ", button "
               << static_cast<int>(seen.button) << ", state " << static_cast<int>(seen.state)
               << "}";
  }
};

// The icon and menu the application builds, recording what its handlers hear.
struct Handlers {
  std::vector<Seen> icon_events;
  std::vector<std::string> chosen;
};

host::TrayIconOptions app_tray(Handlers& handlers) {
  host::TrayIconOptions settings;
  settings.id = "zintrel";
  settings.tooltip = "Zintrel";
  settings.menu = {{"tray-open", "Open Zintrel", true, std::nullopt},
                   {"tray-background", "Keep running in the background", true, true},
                   {"tray-exit", "Exit Zintrel", true, std::nullopt}};
  settings.menu_on_left_click = false;
  settings.on_icon = [&handlers](host::AppHandle&, const TrayIconEvent& event) {
    handlers.icon_events.push_back({event.kind, event.button, event.state});
  };
  settings.on_menu = [&handlers](host::AppHandle&, host::TrayMenu& menu, std::string_view id) {
    handlers.chosen.emplace_back(id);
    if (id == "tray-background") {
      EXPECT_TRUE(menu.set_checked(id, false).ok());
    }
  };
  return settings;
}

bool shell_holds_icon(HWND window) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window;
  data.uID = TrayIcon::kIconId;
  return ::Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

// The window Wine shows for an icon added since `before` was taken.
HWND wine_icon_added_since(const std::set<HWND>& before) {
  HWND added = nullptr;
  (void)pump_until([&] {
    for (HWND icon : wine_tray_icons()) {
      if (!before.contains(icon)) added = icon;
    }
    return added != nullptr;
  });
  return added;
}

void click(HWND wine_icon, UINT down, UINT up) {
  ::PostMessageW(wine_icon, down, 0, MAKELPARAM(4, 4));
  ::PostMessageW(wine_icon, up, 0, MAKELPARAM(4, 4));
}

std::wstring menu_text(HMENU menu, UINT position) {
  wchar_t text[256] = L"";
  ::GetMenuStringW(menu, position, text, 256, MF_BYPOSITION);
  return text;
}

UINT menu_state(HMENU menu, UINT position) {
  return ::GetMenuState(menu, position, MF_BYPOSITION) & (MF_CHECKED | MF_GRAYED);
}

UINT background_state(const TrayIcon& tray) { return menu_state(tray.menu(), 1); }

TEST(TrayIconTest, PutsTheIconInTheNotificationAreaUntilItGoes) {
  FakeApp app(std::nullopt);
  Handlers handlers;
  auto tray = TrayIcon::create(app, app_tray(handlers));
  ASSERT_TRUE(tray.ok()) << tray.error();
  const HWND window = (*tray)->window();
  EXPECT_TRUE((*tray)->in_notification_area());
  EXPECT_TRUE(shell_holds_icon(window));
  tray->reset();
  EXPECT_FALSE(shell_holds_icon(window));
}

TEST(TrayIconTest, BuildsTheMenuInOrderWithItsStates) {
  FakeApp app(std::nullopt);
  Handlers handlers;
  host::TrayIconOptions settings = app_tray(handlers);
  // A menu reads "&" as the mark of the next letter's key; the label must show as given.
  settings.menu.push_back({"tips", "Tips & tricks", false, false});
  auto tray = TrayIcon::create(app, std::move(settings));
  ASSERT_TRUE(tray.ok()) << tray.error();
  const HMENU menu = (*tray)->menu();
  ASSERT_EQ(::GetMenuItemCount(menu), 4);
  struct Row {
    const wchar_t* text;
    UINT state;
  };
  const std::array<Row, 4> rows = {{{L"Open Zintrel", 0u},
                                    {L"Keep running in the background", MF_CHECKED},
                                    {L"Exit Zintrel", 0u},
                                    {L"Tips && tricks", MF_GRAYED}}};
  for (UINT position = 0; position < rows.size(); ++position) {
    EXPECT_EQ(menu_text(menu, position), rows[position].text) << position;
    EXPECT_EQ(menu_state(menu, position), rows[position].state) << position;
  }
}

TEST(TrayIconTest, TicksAndClearsCheckItemsOnly) {
  FakeApp app(std::nullopt);
  Handlers handlers;
  auto tray = TrayIcon::create(app, app_tray(handlers));
  ASSERT_TRUE(tray.ok()) << tray.error();
  TrayIcon& icon = **tray;
  ASSERT_TRUE(icon.set_checked("tray-background", false).ok());
  EXPECT_EQ(background_state(icon), 0u);
  ASSERT_TRUE(icon.set_checked("tray-background", true).ok());
  EXPECT_EQ(background_state(icon), static_cast<UINT>(MF_CHECKED));

  EXPECT_EQ(icon.set_checked("tray-open", true).error(), "no check item tray-open");
  EXPECT_EQ(icon.set_checked("tray-nothing", true).error(), "no check item tray-nothing");
  EXPECT_EQ(menu_state(icon.menu(), 0), 0u);
}

TEST(TrayIconTest, ReportsALeftClickOnceAsItsReleaseAndOpensNoMenu) {
  FakeApp app(std::nullopt);
  Handlers handlers;
  const std::set<HWND> before = wine_tray_icons();
  auto tray = TrayIcon::create(app, app_tray(handlers));
  ASSERT_TRUE(tray.ok()) << tray.error();
  const HWND wine_icon = wine_icon_added_since(before);
  ASSERT_NE(wine_icon, nullptr);

  // Should a menu open, it would hold this thread; the watcher closes it and says so.
  bool menu_opened = false;
  {
    Watcher watcher([&] {
      if (HWND menu = testing::wait_for_window(L"#32768", nullptr, std::chrono::seconds(3))) {
        menu_opened = true;
        ::PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
      }
    });
    click(wine_icon, WM_LBUTTONDOWN, WM_LBUTTONUP);
    ASSERT_TRUE(pump_until([&] { return handlers.icon_events.size() >= 2; }));
    // Wine's shell follows the release with NIN_SELECT, as the Windows shell does.
    pump_for(std::chrono::milliseconds(500));
  }
  const std::vector<Seen> expected = {
      {TrayIconEvent::Kind::click, TrayMouseButton::left, TrayButtonState::down},
      {TrayIconEvent::Kind::click, TrayMouseButton::left, TrayButtonState::up}};
  EXPECT_EQ(handlers.icon_events, expected);
  EXPECT_FALSE(menu_opened);
  EXPECT_TRUE(handlers.chosen.empty());
}

TEST(TrayIconTest, OpensTheMenuOnARightClickAndHandsOnTheChoice) {
  FakeApp app(std::nullopt);
  Handlers handlers;
  const std::set<HWND> before = wine_tray_icons();
  auto tray = TrayIcon::create(app, app_tray(handlers));
  ASSERT_TRUE(tray.ok()) << tray.error();
  const HWND wine_icon = wine_icon_added_since(before);
  ASSERT_NE(wine_icon, nullptr);

  HMENU shown = nullptr;
  {
    Watcher watcher([&] {
      HWND menu = testing::wait_for_window(L"#32768", nullptr);
      if (menu == nullptr) return;
      shown = reinterpret_cast<HMENU>(::SendMessageW(menu, MN_GETHMENU, 0, 0));
      // The second item, as the keyboard chooses it.
      for (const WPARAM key : {VK_DOWN, VK_DOWN, VK_RETURN}) {
        ::PostMessageW(menu, WM_KEYDOWN, key, 0);
        ::PostMessageW(menu, WM_KEYUP, key, 0);
      }
    });
    click(wine_icon, WM_RBUTTONDOWN, WM_RBUTTONUP);
    ASSERT_TRUE(pump_until([&] { return !handlers.chosen.empty(); }));
  }
  EXPECT_EQ(shown, (*tray)->menu());
  EXPECT_EQ(handlers.chosen, std::vector<std::string>{"tray-background"});
  EXPECT_EQ(background_state(**tray), 0u);
  const std::vector<Seen> expected = {
      {TrayIconEvent::Kind::click, TrayMouseButton::right, TrayButtonState::down},
      {TrayIconEvent::Kind::click, TrayMouseButton::right, TrayButtonState::up}};
  EXPECT_EQ(handlers.icon_events, expected);
}

TEST(TrayIconTest, AddsTheIconAgainWhenTheShellStartsAnew) {
  FakeApp app(std::nullopt);
  Handlers handlers;
  auto tray = TrayIcon::create(app, app_tray(handlers));
  ASSERT_TRUE(tray.ok()) << tray.error();
  const HWND window = (*tray)->window();
  // A shell that restarts has lost its icons, then announces itself to every top-level window.
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window;
  data.uID = TrayIcon::kIconId;
  ASSERT_TRUE(::Shell_NotifyIconW(NIM_DELETE, &data));
  ASSERT_FALSE(shell_holds_icon(window));
  ::SendMessageW(window, ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_TRUE(shell_holds_icon(window));
  EXPECT_TRUE((*tray)->in_notification_area());
}

// Wine always has a notification area once a display is there (its own tray window), and no
// top-level window at all without one; a shell that is not running yet is played here.
TEST(TrayIconTest, StartsWithoutANotificationAreaAndAppearsWithIt) {
  struct Call {
    DWORD message;
    NOTIFYICONDATAW data;
  };
  std::vector<Call> calls;
  bool shell_running = false;
  auto notify = [&](DWORD message, NOTIFYICONDATAW* data) -> BOOL {
    calls.push_back({message, *data});
    return shell_running;
  };
  FakeApp app(std::nullopt);
  Handlers handlers;
  host::TrayIconOptions settings = app_tray(handlers);
  // 126 units, then a character of two: the tooltip's 127 units cannot hold it whole.
  settings.tooltip = std::string(126, 'z') + "\xF0\x9F\x98\x80";
  auto tray = TrayIcon::create(app, std::move(settings), notify);
  ASSERT_TRUE(tray.ok()) << tray.error();
  EXPECT_FALSE((*tray)->in_notification_area());

  shell_running = true;
  calls.clear();
  ::SendMessageW((*tray)->window(), ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_TRUE((*tray)->in_notification_area());
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].message, static_cast<DWORD>(NIM_ADD));
  const NOTIFYICONDATAW& added = calls[0].data;
  EXPECT_EQ(added.hWnd, (*tray)->window());
  EXPECT_EQ(added.uID, TrayIcon::kIconId);
  EXPECT_EQ(added.uCallbackMessage, TrayIcon::kIconMessage);
  EXPECT_EQ(added.uFlags & (NIF_MESSAGE | NIF_ICON | NIF_TIP), NIF_MESSAGE | NIF_ICON | NIF_TIP);
  EXPECT_EQ(std::wstring(added.szTip), std::wstring(126, L'z'));
  EXPECT_EQ(calls[1].message, static_cast<DWORD>(NIM_SETVERSION));
  EXPECT_EQ(calls[1].data.uVersion, static_cast<UINT>(NOTIFYICON_VERSION_4));
}

// The first pixel of an icon's colour bitmap, as blue, green, red, alpha bytes.
std::array<std::uint8_t, 4> first_pixel(HICON icon, LONG& width, LONG& height) {
  ICONINFO info{};
  if (!::GetIconInfo(icon, &info)) return {};
  BITMAP bitmap{};
  ::GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap);
  width = bitmap.bmWidth;
  height = bitmap.bmHeight;
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof(format.bmiHeader);
  format.bmiHeader.biWidth = bitmap.bmWidth;
  format.bmiHeader.biHeight = -bitmap.bmHeight;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint8_t> pixels(std::size_t(bitmap.bmWidth) * bitmap.bmHeight * 4);
  HDC screen = ::GetDC(nullptr);
  ::GetDIBits(screen, info.hbmColor, 0, bitmap.bmHeight, pixels.data(), &format, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  ::DeleteObject(info.hbmColor);
  ::DeleteObject(info.hbmMask);
  return {pixels[0], pixels[1], pixels[2], pixels[3]};
}

TEST(TrayIconTest, ShowsTheConfiguredImageOrTheSystemsApplicationIcon) {
  std::vector<HICON> icons;
  auto notify = [&](DWORD message, NOTIFYICONDATAW* data) -> BOOL {
    if (message == NIM_ADD) icons.push_back(data->hIcon);
    return TRUE;
  };
  // An orange, half-transparent picture of 32 by 32 pixels.
  std::vector<std::uint8_t> rgba;
  for (int pixel = 0; pixel < 32 * 32; ++pixel) rgba.insert(rgba.end(), {0xFF, 0x80, 0x00, 0x80});
  FakeApp app(std::nullopt);
  Handlers handlers;
  host::TrayIconOptions settings = app_tray(handlers);
  settings.image = host::Icon{rgba, 32, 32};
  auto pictured = TrayIcon::create(app, settings, notify);
  ASSERT_TRUE(pictured.ok()) << pictured.error();
  settings.image.reset();
  auto plain = TrayIcon::create(app, settings, notify);
  ASSERT_TRUE(plain.ok()) << plain.error();

  ASSERT_EQ(icons.size(), 2u);
  LONG width = 0;
  LONG height = 0;
  const std::array<std::uint8_t, 4> blue_green_red_alpha = {0x00, 0x80, 0xFF, 0x80};
  EXPECT_EQ(first_pixel(icons[0], width, height), blue_green_red_alpha);
  EXPECT_EQ(width, 32);
  EXPECT_EQ(height, 32);
  EXPECT_EQ(icons[1], ::LoadIconW(nullptr, IDI_APPLICATION));
}

}  // namespace
}  // namespace zintrel::window_host::win32
