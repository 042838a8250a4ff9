// The desktop window seam on a display: a window of this process, put in front, names this
// process, and the overlay names it by its image; the desktop window manager answers a request
// for square corners on it.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/desktop_window.h"
#include "platform/process.h"

namespace zintrel {
namespace {

class ForegroundWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = ::DefWindowProcW;
    window_class.hInstance = ::GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"ZintrelForegroundTest";
    ::RegisterClassW(&window_class);
    window_ = ::CreateWindowExW(0, window_class.lpszClassName, L"front", WS_OVERLAPPEDWINDOW, 10,
                                10, 200, 100, nullptr, nullptr, window_class.hInstance, nullptr);
    ASSERT_NE(window_, nullptr);
    ::ShowWindow(window_, SW_SHOW);
    ::SetForegroundWindow(window_);
    pump();
  }
  void TearDown() override {
    if (window_ != nullptr) ::DestroyWindow(window_);
    pump();
  }
  static void pump() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
  }

  HWND window_ = nullptr;
};

TEST_F(ForegroundWindowTest, AWindowInFrontNamesItsProcess) {
  ASSERT_EQ(::GetForegroundWindow(), window_);
  const std::uint32_t self = platform::current_process_id();
  EXPECT_EQ(platform::foreground_window_process_id(), self);
  EXPECT_EQ(platform::foreground_process_info(self),
            (platform::ForegroundProcess{"hud_display_tests", self, "Normal"}));

  ::DestroyWindow(window_);
  window_ = nullptr;
  pump();
  EXPECT_NE(platform::foreground_window_process_id(), self) << "a closed window is in front";
}

using SquareCornersTest = ForegroundWindowTest;

TEST_F(SquareCornersTest, TheDesktopWindowManagerAnswersForAWindowOfOurs) {
  // Windows 11 and Wine take the attribute; Windows 10, which has no such attribute, calls it an
  // incorrect parameter.
  const SysStatus asked = platform::set_square_corners(window_);
  if (!asked.ok()) {
    EXPECT_EQ(asked.error().code, static_cast<std::uint32_t>(ERROR_INVALID_PARAMETER))
        << asked.error().text();
  }
  EXPECT_EQ(::IsWindow(window_), TRUE);
}

}  // namespace
}  // namespace zintrel
