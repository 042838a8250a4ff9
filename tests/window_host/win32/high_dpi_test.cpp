// Logical and physical pixels at 144 dpi: the test runs itself once more as a per-monitor aware
// process with the desktop's dpi set to 144 in the prefix, and the child checks the windows'
// sizes and moves. Where Wine does not honour the setting the child skips.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/app_config.h"
#include "support/fake_app.h"
#include "window_host/win32/main_thread.h"
#include "window_host/win32/native_window.h"

#include "desktop_test_support.h"
#include "native_window_test_support.h"

namespace zintrel::window_host::win32 {
namespace {

constexpr wchar_t kChildVariable[] = L"ZINTREL_HIGH_DPI_CHILD";
constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
constexpr wchar_t kLogPixels[] = L"LogPixels";
// The child's exit code when Wine keeps another dpi.
constexpr DWORD kNotHonoured = 77;

bool in_child() { return ::GetEnvironmentVariableW(kChildVariable, nullptr, 0) > 0; }

// The desktop's dpi in the prefix, set for the test and put back afterwards.
class DesktopDpi {
 public:
  explicit DesktopDpi(DWORD dpi) {
    ::RegCreateKeyExW(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                      &key_, nullptr);
    DWORD value = 0;
    DWORD size = sizeof(value);
    DWORD type = 0;
    if (::RegQueryValueExW(key_, kLogPixels, nullptr, &type, reinterpret_cast<BYTE*>(&value),
                           &size) == ERROR_SUCCESS &&
        type == REG_DWORD) {
      before_ = value;
    }
    ::RegSetValueExW(key_, kLogPixels, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                     sizeof(dpi));
  }
  ~DesktopDpi() {
    if (before_) {
      ::RegSetValueExW(key_, kLogPixels, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*before_),
                       sizeof(*before_));
    } else {
      ::RegDeleteValueW(key_, kLogPixels);
    }
    ::RegCloseKey(key_);
  }

 private:
  HKEY key_ = nullptr;
  std::optional<DWORD> before_;
};

// Runs this program's test `name` in a child process; gives its exit code.
DWORD run_child(const std::wstring& name) {
  wchar_t program[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(program) + L"\" --gtest_filter=" + name;
  ::SetEnvironmentVariableW(kChildVariable, L"1");
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  const BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0,
                                        nullptr, nullptr, &startup, &process);
  ::SetEnvironmentVariableW(kChildVariable, nullptr);
  if (!started) return static_cast<DWORD>(-1);
  ::WaitForSingleObject(process.hProcess, 120'000);
  DWORD code = static_cast<DWORD>(-1);
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return code;
}

TEST(HighDpiTest, LogicalSizesAndPhysicalMovesAt144Dpi) {
  if (!in_child()) {
    DesktopDpi desktop(144);
    const DWORD code = run_child(L"HighDpiTest.LogicalSizesAndPhysicalMovesAt144Dpi");
    if (code == kNotHonoured) GTEST_SKIP() << "Wine does not honour 144 dpi in this prefix";
    EXPECT_EQ(code, 0u);
    return;
  }
  ::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  if (::GetDpiForSystem() != 144) std::exit(static_cast<int>(kNotHonoured));

  auto loop = MainThread::create();
  ASSERT_TRUE(loop.ok()) << loop.error();
  TestWindowOwner owner;
  auto open = [&](const host::WindowConfig& config) -> NativeWindow& {
    auto made = NativeWindow::create(owner, **loop, config);
    EXPECT_TRUE(made.ok()) << made.error();
    NativeWindow& window = **made;
    owner.windows[config.label] = std::move(*made);
    window.open();
    zintrel::testing::pump_pending();
    return window;
  };

  // The main window's configuration at a size whose physical one fits the virtual display.
  host::WindowConfig config = main_window_config();
  config.width = 700;
  config.height = 500;
  config.min_width = 600;
  config.min_height = 400;
  NativeWindow& main = open(config);
  ASSERT_EQ(::GetDpiForWindow(main.handle()), 144u);
  EXPECT_EQ(*main.scale_factor(), 1.5);
  RECT client{};
  ::GetClientRect(main.handle(), &client);
  EXPECT_EQ(client.right, 1050);
  EXPECT_EQ(client.bottom, 750);
  // The limits hold for the client area; the window adds the borders it keeps.
  RECT outer{};
  ::GetWindowRect(main.handle(), &outer);
  const int frame_width = (outer.right - outer.left) - client.right;
  const int frame_height = (outer.bottom - outer.top) - client.bottom;
  MINMAXINFO limits{};
  ::SendMessageW(main.handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, 900 + frame_width);
  EXPECT_EQ(limits.ptMinTrackSize.y, 600 + frame_height);
  // The page reaches every edge, and the window resizes from each, at this dpi's frame.
  const HWND content = make_content_window(main.handle());
  main.set_content(WindowContent{[content](const RECT& bounds) {
                                   ::MoveWindow(content, bounds.left, bounds.top,
                                                bounds.right - bounds.left,
                                                bounds.bottom - bounds.top, TRUE);
                                 },
                                 nullptr, nullptr});
  expect_page_to_every_edge(main, content);

  host::WindowConfig hud;
  hud.label = "hud";
  hud.decorations = false;
  hud.resizable = false;
  hud.skip_taskbar = true;
  hud.focus = false;
  hud.width = 200;
  hud.height = 100;
  hud.x = 40;
  hud.y = 20;
  NativeWindow& overlay = open(hud);
  RECT place{};
  ::GetWindowRect(overlay.handle(), &place);
  // Configured in logical pixels, made at the monitor's dpi, which the window then reports;
  // moves are reported in physical pixels.
  EXPECT_EQ(place.left, 60);
  EXPECT_EQ(place.top, 30);
  EXPECT_EQ(*overlay.scale_factor(), 1.5);
  ::SetWindowPos(overlay.handle(), nullptr, 300, 150, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  const host::WindowEvent* moved = owner.last(host::WindowEventKind::moved);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->x, 300);
  EXPECT_EQ(moved->y, 150);
  ASSERT_TRUE(overlay.set_size(300, 80).ok());
  ::GetWindowRect(overlay.handle(), &place);
  EXPECT_EQ(place.right - place.left, 450);
  EXPECT_EQ(place.bottom - place.top, 120);
  owner.windows.clear();
}

}  // namespace
}  // namespace zintrel::window_host::win32
