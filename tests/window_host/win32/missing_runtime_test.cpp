// Without a WebView2 Runtime (as under Wine) the host tells the user what is missing in a native
// message, read back here from its window, and fails with the error start-up records.
#include "window_host/win32/missing_runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "config/app_config.h"
#include "host/app_context.h"
#include "window_host/win32/web_view_text.h"
#include "window_host/win32/wide_text.h"
#include "window_host/win32/win32_app.h"

namespace zintrel::window_host::win32 {
namespace {

// The message box's text control, in Windows and in Wine.
constexpr int kMessageTextId = 0xFFFF;

// Waits on its own thread for a message box with this title, reads its text and closes it.
class MessageBoxWatcher {
 public:
  explicit MessageBoxWatcher(std::string title)
      : thread_([this, title = shown_text(title)] {
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
          while (std::chrono::steady_clock::now() < deadline) {
            if (HWND box = ::FindWindowW(L"#32770", title.c_str())) {
              wchar_t text[4096] = {};
              ::GetDlgItemTextW(box, kMessageTextId, text, 4096);
              text_ = utf8_text(text);
              ::PostMessageW(box, WM_COMMAND, IDOK, 0);
              return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
          // A box under another title would keep the application waiting: closed unread.
          if (HWND other = ::FindWindowW(L"#32770", nullptr)) {
            ::PostMessageW(other, WM_COMMAND, IDOK, 0);
          }
        }) {}
  ~MessageBoxWatcher() {
    if (thread_.joinable()) thread_.join();
  }
  // The text shown, once the box was closed; nothing when none appeared.
  std::optional<std::string> text() {
    thread_.join();
    return text_;
  }

 private:
  std::optional<std::string> text_;
  std::thread thread_;
};

host::AppContext context() {
  // As the program's own: the product's name is its package's, the name users know it by is the
  // main window's title, which the message shows.
  host::AppContext context;
  context.product_name = "zintrel-app";
  context.identifier = "com.oskel.zintrel-app";
  context.windows.push_back(main_window_config());
  return context;
}

// Runs the application with what `loading` finds, the message answered by a watcher.
struct Ran {
  Result<int> result;
  std::optional<std::string> message;
};
Ran run_app(WebViewLoading loading) {
  MessageBoxWatcher watcher(missing_runtime_title("Zintrel"));
  bool set_up = false;
  Win32App app(context(), host::ManagedStates(), nullptr, std::move(loading));
  auto result = app.run([&](host::AppHandle&) {
    set_up = true;
    return Ok();
  });
  EXPECT_FALSE(set_up) << "no setup without a web view";
  return Ran{std::move(result), watcher.text()};
}

TEST(MissingRuntimeTest, NoLoaderBesideTheProgramNamesTheFile) {
  const std::filesystem::path empty =
      std::filesystem::temp_directory_path() / "zintrel-no-web-view-loader";
  std::filesystem::create_directories(empty);
  Ran ran = run_app([&] { return find_web_view(empty); });
  ASSERT_FALSE(ran.result.ok());
  EXPECT_TRUE(ran.result.error().starts_with("the WebView2 loader cannot be loaded: "))
      << ran.result.error();
  EXPECT_NE(ran.result.error().find("WebView2Loader.dll"), std::string::npos);
  ASSERT_TRUE(ran.message.has_value()) << "no message was shown";
  EXPECT_NE(ran.message->find("WebView2Loader.dll"), std::string::npos) << *ran.message;
  EXPECT_NE(ran.message->find(kRuntimeDownloadPage), std::string::npos) << *ran.message;
}

TEST(MissingRuntimeTest, NoRuntimeSaysWhereToGetIt) {
  // A loader that finds no runtime, as the real one answers without it.
  WebViewEntryPoints loader;
  loader.browser_version = [](PCWSTR, LPWSTR* version) {
    *version = nullptr;
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  };
  Ran ran = run_app([&] { return check_runtime(loader); });
  ASSERT_FALSE(ran.result.ok());
  EXPECT_TRUE(ran.result.error().starts_with("the WebView2 Runtime is not installed: "))
      << ran.result.error();
  ASSERT_TRUE(ran.message.has_value()) << "no message was shown";
  EXPECT_NE(ran.message->find("Microsoft Edge WebView2 Runtime"), std::string::npos)
      << *ran.message;
  EXPECT_NE(ran.message->find("not installed"), std::string::npos) << *ran.message;
  EXPECT_NE(ran.message->find(kRuntimeDownloadPage), std::string::npos) << *ran.message;
}

// The loader shipped beside the test programs runs under Wine and finds no runtime there.
TEST(MissingRuntimeTest, TheShippedLoaderFindsNoRuntimeUnderWine) {
  wchar_t program[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, program, MAX_PATH);
  const auto found = find_web_view(std::filesystem::path(program).parent_path());
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.error().problem, WebViewProblem::runtime_missing) << found.error().error();
}

}  // namespace
}  // namespace zintrel::window_host::win32
