// The window application as the program starts it, on the Windows host under Wine: start-up's
// own registrations and generated context, through the Windows builder's real run, with web
// views made of the generated doubles where the loader's entry points are found. The
// application ends its process, so each run is a child process of the test, which checks its
// exit code and that it left no crash record: each step that fails ends the child at once, with
// its reason and another code.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "app/run_app.h"
#include "commands/async_runtime.h"
#include "common/json.h"
#include "common/json_read.h"
#include "config/app_config.h"
#include "config/embedded_assets.h"
#include "crash/crash_log.h"
#include "crash/crash_reporter.h"
#include "desktop_test_support.h"
#include "paths/data_dir.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "window_host/win32/web_view_test_support.h"
#include "window_host/win32/win32_app.h"

namespace zintrel::window_host::win32 {
namespace {

using testing::expected_for;
using testing::FakeEnvironment;
using testing::FakeWebView;
using testing::PageRequest;
using testing::Served;
using testing::without_nonces;
namespace desktop = zintrel::testing;
namespace doubles = webview2_doubles;

// The run keeps its files in a folder of its own, never the program's.
constexpr char kTestIdentifier[] = "com.oskel.zintrel-app.whole-app-test";
constexpr char kAllStepsPassed[] = "every step of the run passed";
constexpr char kPage[] = "http://zintrel.localhost/index.html";
constexpr auto kStepWait = std::chrono::seconds(30);
constexpr auto kRunWait = std::chrono::seconds(240);
// From closing the main window to the end of the process.
constexpr auto kEndWait = std::chrono::seconds(10);

constexpr wchar_t kNoticeTitle[] = L"Zintrel is running in the background";
constexpr wchar_t kNoticeMessage[] =
    L"Zintrel is still running in the notification area near the clock. Click its icon to "
    L"reopen it, or choose Exit Zintrel to quit. You can turn off background mode from the "
    L"icon's menu.";

std::atomic<const char*> current_step{"starting the application"};

// Ends the run with the step it stopped at and why: the test reads the reason and the code.
[[noreturn]] void fail_run(const std::string& why) {
  std::fprintf(stderr, "the run failed while %s: %s\n", current_step.load(), why.c_str());
  std::fflush(stderr);
  platform::exit_process_now(1);
}

void require(bool holds, const std::string& why) {
  if (!holds) fail_run(why);
}

// Runs work on the event-loop thread for the driving thread, as the web view calls its
// handlers there: a message-only window of that thread, which is sent each piece of work and
// handles it in the system's modal loops too (a message box, a menu).
class LoopRunner {
 public:
  // On the event-loop thread.
  LoopRunner() {
    WNDCLASSW type{};
    type.lpfnWndProc = procedure;
    type.hInstance = ::GetModuleHandleW(nullptr);
    type.lpszClassName = L"ZintrelWholeAppTestRunner";
    ::RegisterClassW(&type);
    window_ = ::CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                type.hInstance, nullptr);
  }
  bool made() const { return window_ != nullptr; }

  void run(const std::function<void()>& work) const {
    ::SendMessageW(window_, kRunMessage, 0, reinterpret_cast<LPARAM>(&work));
  }
  template <class T>
  T get(const std::function<T()>& work) const {
    T result{};
    run([&] { result = work(); });
    return result;
  }
  // Whether `done` held, asked on the loop, within the wait.
  bool wait_until(const std::function<bool()>& done) const {
    const auto deadline = std::chrono::steady_clock::now() + kStepWait;
    while (std::chrono::steady_clock::now() < deadline) {
      if (get<bool>(done)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

 private:
  static constexpr UINT kRunMessage = WM_APP + 40;
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != kRunMessage) return ::DefWindowProcW(window, message, wparam, lparam);
    (*reinterpret_cast<const std::function<void()>*>(lparam))();
    return 0;
  }

  HWND window_ = nullptr;
};

// The answer posted to the page for the call `id`, or empty.
std::string answer_to(const FakeWebView& view, int id) {
  const std::string start = "{\"id\":" + std::to_string(id) + ",";
  for (const std::string& text : view.posted) {
    if (text.rfind(start, 0) == 0) return text;
  }
  return {};
}

std::string header(const Served& served, const std::string& name) {
  for (const auto& [key, value] : served.headers) {
    if (key == name) return value;
  }
  return {};
}

HWND hwnd_of(host::Window* window) {
  if (window == nullptr) return nullptr;
  const host::NativeWindowHandle handle = window->native_handle();
  if (handle.kind != host::NativeWindowHandle::Kind::win32_hwnd) return nullptr;
  return static_cast<HWND>(handle.pointer);
}

// How a run goes once the main page is up.
enum class Ending {
  // The main page served and called, the overlay opened, the main window closed into the
  // background with its notice, and the tray's Exit.
  through_the_tray,
  // Background mode off: the main window closed, with nothing else going on,
  main_closed,
  // with the overlay open,
  main_closed_with_overlay,
  // while a task of the runtime keeps sending events to the pages,
  main_closed_while_emitting,
  // while a task of the runtime keeps asking the loop for a window.
  main_closed_while_asking,
  // The main page asks for the restart.
  restart,
};

// The web views of the run and the steps that drive it. It lives until the process ends.
class WholeRun {
 public:
  explicit WholeRun(Ending ending) : ending_(ending) {
    environment_.environment.on_CreateWebResourceResponse =
        [this](IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
               ICoreWebView2WebResourceResponse** out) {
          served_.push_back(testing::served_response(content, status, reason, headers));
          response_.AddRef();
          *out = &response_;
          return S_OK;
        };
  }

  WebViewLoading loading() {
    return
        [this]() -> Expected<WebViewEntryPoints, WebViewFailure> { return environment_.loader(); };
  }

  // After the program's own setup hook, on the event-loop thread: the web view of `main`
  // arrives, and a thread of the test's plays the user and the pages from then on.
  Status start(host::AppHandle& app, std::set<HWND> icons_before) {
    if (!environment_.created) return Fail("the host never asked for the web view environment");
    environment_.arrive();
    if (environment_.controllers_asked.size() != 1) {
      return Fail("the host asked for " + std::to_string(environment_.controllers_asked.size()) +
                  " web views instead of the main window's one");
    }
    environment_.controller_arrives(0, main_);
    loop_ = std::make_unique<LoopRunner>();
    if (!loop_->made()) return Fail("the test's window on the event loop could not be made");
    icons_before_ = std::move(icons_before);
    std::thread([this, &app] { drive(app); }).detach();
    return Ok();
  }

 private:
  void drive(host::AppHandle& app) {
    switch (ending_) {
      case Ending::through_the_tray:
        current_step = "serving the main page";
        serve_main_page();
        current_step = "answering list_tweaks";
        answer_list_tweaks();
        current_step = "opening the overlay";
        open_overlay(app);
        current_step = "closing the main window";
        close_main_window(app);
        current_step = "exiting from the tray";
        exit_from_tray();
        return;
      case Ending::main_closed: break;
      case Ending::main_closed_with_overlay:
        current_step = "opening the overlay";
        open_overlay(app);
        break;
      case Ending::main_closed_while_emitting:
        current_step = "starting a task that sends events";
        keep_busy(app, [&app] {
          app.emit("test-tick", "null");
          app.emit_to("main", "test-tick", "null");
        });
        break;
      case Ending::main_closed_while_asking:
        current_step = "starting a task that asks the loop";
        keep_busy(app, [&app] { (void)app.get_window("main"); });
        break;
      case Ending::restart:
        current_step = "restarting from the page";
        restart_from_page();
        return;
    }
    current_step = "closing the main window with background mode off";
    end_by_closing_main(app);
  }

  // Runs `work` over and over on a worker of the application's runtime, as a command would.
  static void keep_busy(host::AppHandle& app, std::function<void()> work) {
    auto runtime = app.states().get<AsyncRuntime>();
    require(runtime != nullptr, "the application has no runtime");
    std::atomic<bool> started{false};
    runtime->spawn([work = std::move(work), &started] {
      started = true;
      for (;;) {
        work();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    const auto deadline = std::chrono::steady_clock::now() + kStepWait;
    while (!started && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    require(started, "the task did not start");
  }

  // The system's close of the main window, with background mode off: the application ends.
  void end_by_closing_main(host::AppHandle& app) {
    const HWND main = hwnd_of(app.get_window("main"));
    require(main != nullptr && ::IsWindowVisible(main), "no main window on screen");
    std::fprintf(stderr, "%s\n", kAllStepsPassed);
    std::fflush(stderr);
    ::PostMessageW(main, WM_CLOSE, 0, 0);
    std::this_thread::sleep_for(kEndWait);
    fail_run("the application still runs 10 s after its main window closed");
  }

  // The page's restart starts the program anew, here the test program, which runs no test
  // then; this process ends with 0.
  void restart_from_page() {
    require(::SetEnvironmentVariableW(L"GTEST_FILTER", L"NoTest.None") != FALSE,
            "the restarted program's filter could not be set");
    std::fprintf(stderr, "%s\n", kAllStepsPassed);
    std::fflush(stderr);
    post_from_main(9, "plugin:process|restart");
    std::this_thread::sleep_for(kEndWait);
    fail_run("the application still runs 10 s after the restart: " + answer_to(main_, 9));
  }

  void serve_main_page() {
    const auto navigations =
        loop_->get<std::vector<std::string>>([&] { return main_.navigations; });
    require(navigations == std::vector<std::string>{kPage}, "the main web view shows no page");
    const std::string url = "http://zintrel.localhost/";
    auto page = std::make_shared<PageRequest>(url);
    const HRESULT invoked = loop_->get<HRESULT>([&]() -> HRESULT {
      if (!main_.on_request) return E_NOINTERFACE;
      return main_.on_request->Invoke(&main_.view, &page->args);
    });
    require(invoked != E_NOINTERFACE, "the main web view has no handler for its page's requests");
    require(invoked == S_OK, "the request handler answered " + std::to_string(invoked));
    require(loop_->wait_until([&] { return page->completions > 0; }),
            "the request was never answered");
    const Served served =
        loop_->get<Served>([&] { return served_.empty() ? Served{} : served_.back(); });
    require(page->response != nullptr, "the response was not handed to the request");

    const host::AssetProvider assets(embedded_asset_table());
    // The policy as the configuration builds it for the window host.
    const host::FrontEndSite site{std::string(kAppOrigin),
                                  content_security_policy(kWindowHostIpcOrigin),
                                  builtin_web_services()};
    const Served expected = expected_for(assets, site, url);
    require(served.status == 200, "status " + std::to_string(served.status));
    require(!served.body.empty() && without_nonces(served.body) == without_nonces(expected.body),
            "the body is not the main page");
    const std::string policy = header(served, "Content-Security-Policy");
    require(!policy.empty() && without_nonces(policy) ==
                                   without_nonces(header(expected, "Content-Security-Policy")),
            "the policy header reads \"" + policy + "\"");
  }

  // Posts a call as the main window's page posts it, with no arguments.
  void post_from_main(int id, const std::string& command) {
    const std::string text =
        "{\"id\":" + std::to_string(id) + ",\"command\":\"" + command + "\",\"args\":{}}";
    const HRESULT posted = loop_->get<HRESULT>([&]() -> HRESULT {
      if (!main_.on_message) return E_NOINTERFACE;
      return main_.page_posts(kPage, text);
    });
    require(posted != E_NOINTERFACE, "the main web view has no handler for its page's messages");
    require(posted == S_OK, "the message handler answered " + std::to_string(posted));
  }

  // The answer the main window's page receives for the call `id`.
  std::string answer_from_main(int id, const std::string& command) {
    std::string answer;
    const bool answered = loop_->wait_until([&] {
      answer = answer_to(main_, id);
      return !answer.empty();
    });
    require(answered, command + " was never answered");
    return answer;
  }

  void answer_list_tweaks() {
    post_from_main(7, "list_tweaks");
    const std::string answer = answer_from_main(7, "list_tweaks");
    auto parsed = parse_json(answer);
    require(parsed.ok(), "the answer is no JSON (" + (parsed.ok() ? "" : parsed.error().text()) +
                             "): " + answer.substr(0, 200));
    const Json reply = parsed->to_json();
    require(reply.value("ok", false), "the call failed: " + answer.substr(0, 200));
    const Json tweaks = reply.value("value", Json());
    bool has_dark_mode = false;
    for (const Json& tweak : tweaks) {
      if (tweak.is_object() && tweak.value("id", "") == "dark_mode") has_dark_mode = true;
    }
    require(tweaks.is_array() && tweaks.size() > 1 && has_dark_mode,
            "the answer holds no tweak list: " + answer.substr(0, 200));
  }

  void open_overlay(host::AppHandle& app) {
    post_from_main(8, "open_hud_overlay");
    // The overlay's web view arrives once the host has asked for it, as the main one did.
    require(loop_->wait_until([&] { return environment_.controllers_asked.size() == 2; }),
            "the host asked for no web view for the overlay");
    loop_->run([&] { environment_.controller_arrives(1, hud_); });
    const std::string answer = answer_from_main(8, "open_hud_overlay");
    // Asking for square corners fails on some systems; the opening succeeds whatever it gets.
    require(answer == R"({"id":8,"ok":true,"value":null})", "the answer reads " + answer);

    const HWND hud = hwnd_of(app.get_window("hud"));
    require(hud != nullptr && ::IsWindow(hud), "no hud window with a native handle");
    require(::IsWindowVisible(hud) != FALSE, "the hud window is not shown");
    require(desktop::window_text(hud) == L"Zintrel HUD", "the hud window has another title");
    const LONG_PTR extended = ::GetWindowLongPtrW(hud, GWL_EXSTYLE);
    require((extended & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW)) == (WS_EX_TOPMOST | WS_EX_TOOLWINDOW),
            "the hud window is not a topmost tool window");
    const auto navigations = loop_->get<std::vector<std::string>>([&] { return hud_.navigations; });
    require(navigations == std::vector<std::string>{"http://zintrel.localhost/overlay.html"},
            "the hud web view did not show the overlay page");
  }

  void close_main_window(host::AppHandle& app) {
    const HWND main = hwnd_of(app.get_window("main"));
    require(main != nullptr && ::IsWindowVisible(main), "no main window on screen");
    // As the system's close (Alt+F4, the task bar) asks it.
    ::PostMessageW(main, WM_CLOSE, 0, 0);
    const HWND notice = desktop::wait_for_dialog(kNoticeTitle);
    require(notice != nullptr, "no notice was shown");
    const std::wstring text = desktop::item_text(notice, 0xFFFF);
    desktop::press(notice, IDOK);
    require(text == kNoticeMessage, "the notice reads otherwise");
    require(::IsWindow(main) && !::IsWindowVisible(main), "the main window is not hidden");
    require(app.get_window("main") != nullptr, "the main window was closed");
    auto roaming = platform::roaming_app_data_folder();
    require(
        roaming.ok() && std::filesystem::exists(*roaming / kTestIdentifier / "tray-notice-seen"),
        "the notice was not recorded as seen");
    const auto deadline = std::chrono::steady_clock::now() + kStepWait;
    while (::IsWindow(notice) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    require(!::IsWindow(notice), "the notice did not close");
  }

  // As the user does it: a right click on the icon Wine's shell shows, which opens the menu,
  // and its third item chosen with the keyboard.
  void exit_from_tray() {
    HWND icon = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + kStepWait;
    while (icon == nullptr && std::chrono::steady_clock::now() < deadline) {
      for (HWND shown : desktop::wine_tray_icons()) {
        if (!icons_before_.contains(shown)) icon = shown;
      }
      if (icon == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    require(icon != nullptr, "the shell shows no icon of the application");
    ::PostMessageW(icon, WM_RBUTTONDOWN, 0, MAKELPARAM(4, 4));
    ::PostMessageW(icon, WM_RBUTTONUP, 0, MAKELPARAM(4, 4));
    const HWND menu = desktop::wait_for_window(L"#32768", nullptr);
    require(menu != nullptr, "the icon's menu did not open");
    std::fprintf(stderr, "%s\n", kAllStepsPassed);
    std::fflush(stderr);
    for (const WPARAM key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}) {
      ::PostMessageW(menu, WM_KEYDOWN, key, 0);
      ::PostMessageW(menu, WM_KEYUP, key, 0);
    }
    std::this_thread::sleep_for(kStepWait);
    fail_run("the application still runs after Exit");
  }

  Ending ending_;
  FakeEnvironment environment_;
  FakeWebView main_;
  FakeWebView hud_;
  doubles::FakeCoreWebView2WebResourceResponse response_;
  std::vector<Served> served_;
  std::unique_ptr<LoopRunner> loop_;
  std::set<HWND> icons_before_;
};

// The Windows builder as start-up fills it, with the test's part added: the application's files
// go to the run's own folder, and after the program's setup hook the test drives the run.
class DrivenBuilder final : public host::AppBuilder {
 public:
  DrivenBuilder(std::unique_ptr<host::AppBuilder> builder, WholeRun& run)
      : builder_(std::move(builder)), run_(run) {}

  void add_plugin(host::Plugin plugin) override { builder_->add_plugin(plugin); }
  host::ManagedStates& states() override { return builder_->states(); }
  void on_window_event(host::WindowEventHandler handler) override {
    builder_->on_window_event(std::move(handler));
  }
  void invoke_handler(host::InvokeHandler handler) override {
    builder_->invoke_handler(std::move(handler));
  }
  void setup(host::SetupHook hook) override {
    builder_->setup([hook = std::move(hook), &run = run_](host::AppHandle& app) -> Status {
      // The icons Wine's shell shows already, to tell the application's own from them.
      std::set<HWND> icons_before = desktop::wine_tray_icons();
      if (auto set_up = hook(app); !set_up.ok()) return set_up;
      return run.start(app, std::move(icons_before));
    });
  }
  Result<int> run(host::AppContext context) override {
    context.identifier = kTestIdentifier;
    return builder_->run(std::move(context));
  }

 private:
  std::unique_ptr<host::AppBuilder> builder_;
  WholeRun& run_;
};

// The child: the program's own entry, with the crash reporter in place as run_app installs it,
// and its exit code from where the program ends, returning from main included.
void run_whole_application(Ending ending) {
  install_crash_reporter(app_data_dir_from_env(), "app");
  std::thread([] {
    std::this_thread::sleep_for(kRunWait);
    fail_run("the run took too long");
  }).detach();
  auto* run = new WholeRun(ending);  // used by the loop and the driving thread until the end
  const int code =
      run_app_on(std::make_unique<DrivenBuilder>(create_win32_app_builder(run->loading()), *run));
  std::exit(code);
}

// Runs the child with the host's data folder fresh (`markers` in it) and APPDATA, where the
// crash reporter writes, in a folder of the test's: the child ends with 0 once every step
// passed, and records no crash.
class WholeAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto roaming = platform::roaming_app_data_folder();
    ASSERT_TRUE(roaming.ok());
    data_ = *roaming / kTestIdentifier;
    crash_folder_ = std::filesystem::temp_directory_path() / "zintrel-whole-app-test-appdata";
    std::error_code ignored;
    std::filesystem::remove_all(data_, ignored);
    std::filesystem::remove_all(crash_folder_, ignored);
    std::filesystem::create_directories(data_);
    const std::wstring appdata = crash_folder_.wstring();
    ASSERT_NE(::GetEnvironmentVariableW(L"APPDATA", saved_appdata_, MAX_PATH), 0u);
    ASSERT_TRUE(::SetEnvironmentVariableW(L"APPDATA", appdata.c_str()));
  }
  void TearDown() override {
    ::SetEnvironmentVariableW(L"APPDATA", saved_appdata_);
    std::error_code ignored;
    std::filesystem::remove_all(data_, ignored);
    std::filesystem::remove_all(crash_folder_, ignored);
  }

  void write_marker(const char* name, const char* content) {
    std::FILE* file = std::fopen((data_ / name).string().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs(content, file);
    std::fclose(file);
  }

  void expect_no_crash_record() {
    const std::filesystem::path log = crash_folder_ / "com.oskel.zintrel-app" / kCrashLogFileName;
    EXPECT_FALSE(std::filesystem::exists(log)) << "a crash was recorded in " << log.string();
  }

  std::filesystem::path data_;
  std::filesystem::path crash_folder_;
  wchar_t saved_appdata_[MAX_PATH] = {};
};

TEST_F(WholeAppTest, RunsFromStartUpToTheTraysExit) {
  // Background mode on, the notice not yet seen.
  EXPECT_EXIT(run_whole_application(Ending::through_the_tray), ::testing::ExitedWithCode(0),
              kAllStepsPassed);
  expect_no_crash_record();
}

// With background mode off, closing the main window ends the application with 0 within
// kEndWait, whatever else still runs, and records no crash.
TEST_F(WholeAppTest, ClosingTheMainWindowEndsTheApplication) {
  const struct {
    const char* name;
    Ending ending;
  } cases[] = {
      {"nothing else going on", Ending::main_closed},
      {"the overlay open", Ending::main_closed_with_overlay},
      {"a task sending events", Ending::main_closed_while_emitting},
      {"a task asking the loop", Ending::main_closed_while_asking},
  };
  write_marker("background-mode-disabled", "disabled");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(run_whole_application(c.ending), ::testing::ExitedWithCode(0), kAllStepsPassed);
    expect_no_crash_record();
  }
}

TEST_F(WholeAppTest, TheRestartEndsThisProcessWithZero) {
  EXPECT_EXIT(run_whole_application(Ending::restart), ::testing::ExitedWithCode(0),
              kAllStepsPassed);
  expect_no_crash_record();
}

}  // namespace
}  // namespace zintrel::window_host::win32
