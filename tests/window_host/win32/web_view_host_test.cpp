// The web view of a window, driven through doubles of the SDK's interfaces: each test plays the
// web view's part through the handlers the host registered and reads what the page receives.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "config/app_config.h"
#include "config/embedded_assets.h"
#include "crash/panic.h"
#include "host/front_end_server.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "support/fake_app.h"
#include "support/page_calls.h"
#include "window_host/bridge/page_message.h"
#include "window_host/win32/com_callback.h"
#include "window_host/win32/page_channel.h"
#include "window_host/win32/web_view_host.h"
#include "window_host/win32/web_view_loader.h"
#include "window_host/win32/web_view_settings.h"
#include "window_host/win32/web_view_test_support.h"

namespace zintrel::window_host::win32 {
namespace {

using testing::expected_for;
using testing::FakeEnvironment;
using testing::FakeWebView;
using testing::narrow;
using testing::PageRequest;
using testing::PostedWork;
using testing::Served;
using testing::SettingValues;
using testing::wide;
using testing::without_nonces;
namespace doubles = webview2_doubles;

// The host operations the pages reach, recording which window each operation was made for.
class WindowOperations final : public HostOperations {
 public:
  Result<std::vector<std::string>> open_dialog(std::string_view,
                                               const FileDialogOptions&) override {
    return std::vector<std::string>{};
  }
  Result<std::optional<std::string>> save_dialog(std::string_view,
                                                 const FileDialogOptions&) override {
    return std::optional<std::string>();
  }
  Status message_dialog(std::string_view, const host::MessageDialogOptions&) override {
    return Ok();
  }
  Status open_url(std::string_view) override { return Ok(); }
  Result<std::string> window_operation(std::string_view target, std::string_view operation,
                                       const JsonValue&) override {
    made.push_back(std::string(target) + " " + std::string(operation));
    if (while_made) while_made();
    return std::string("null");
  }
  Status restart_process() override { return Ok(); }

  std::vector<std::string> made;
  std::function<void()> while_made;  // what the operation does besides, as the window's host
};

class WebViewHostTest : public ::testing::Test {
 protected:
  WebViewHostTest() {
    environment_.environment.on_CreateWebResourceResponse =
        [this](IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
               ICoreWebView2WebResourceResponse** out) {
          EXPECT_EQ(std::this_thread::get_id(), loop_thread_);
          served_.push_back(testing::served_response(content, status, reason, headers));
          response_.AddRef();
          *out = &response_;
          return S_OK;
        };
  }

  ~WebViewHostTest() override {
    hosts_.clear();
    posted_.run_all();
  }

  FrontEndServing serving(RequestWorker worker = {}) {
    return FrontEndServing{&assets_, &site_, std::move(worker)};
  }

  WebViewEnvironment& start_environment(RequestWorker worker = {}) {
    web_environment_.emplace(environment_.loader(), std::filesystem::path(L"C:\\data\\webview"),
                             serving(std::move(worker)), posted_.poster());
    return *web_environment_;
  }

  // A window's web view, made through to its arrival.
  WebViewHost& open(FakeWebView& made, WebViewOptions options = {"main", "index.html"}) {
    if (!web_environment_) {
      start_environment();
      environment_.arrive();
    }
    const std::size_t index = environment_.controllers_asked.size();
    WebViewCallbacks callbacks;
    const std::string label = options.label;
    callbacks.on_message = [this, label](std::string source, std::string text) {
      channel_.take(label, source, text);
    };
    callbacks.on_failed = [this](const std::string& error) { failures_.push_back(error); };
    hosts_[label] =
        WebViewHost::create(*web_environment_, nullptr, std::move(options), std::move(callbacks));
    environment_.controller_arrives(index, made);
    return *hosts_[label];
  }

  // One request of `made`'s page, answered through to the page.
  Served request(FakeWebView& made, const std::string& url) {
    PageRequest page(url);
    const std::size_t before = served_.size();
    EXPECT_EQ(made.on_request->Invoke(&made.view, &page.args), S_OK);
    posted_.run_all();
    EXPECT_FALSE(page.completed_before_response)
        << "the response comes before the deferral completes";
    EXPECT_EQ(page.completions, 1);
    EXPECT_EQ(page.response, &response_);
    EXPECT_EQ(served_.size(), before + 1);
    // The host lets go of the request once it is answered.
    EXPECT_EQ(page.args.references(), 0);
    EXPECT_EQ(page.deferral.references(), 0);
    return served_.empty() ? Served{} : served_.back();
  }

  std::thread::id loop_thread_ = std::this_thread::get_id();
  host::AssetProvider assets_{zintrel::embedded_asset_table()};
  host::FrontEndSite site_{std::string(kAppOrigin), zintrel::content_security_policy(kAppOrigin),
                           zintrel::builtin_web_services()};
  FakeEnvironment environment_;
  doubles::FakeCoreWebView2WebResourceResponse response_;
  // The web views of the windows `main` and `hud`; they outlive the hosts holding them.
  FakeWebView main_;
  FakeWebView hud_;
  PostedWork posted_;
  std::optional<WebViewEnvironment> web_environment_;
  zintrel::testing::FakeApp app_{std::nullopt};
  WindowOperations desktop_;
  std::map<std::string, std::unique_ptr<WebViewHost>> hosts_;
  PageChannel channel_{app_, desktop_, posted_.poster(),
                       [this](std::string_view label, std::string text) {
                         const auto it = hosts_.find(std::string(label));
                         if (it != hosts_.end()) it->second->post_message(text);
                       }};
  std::vector<Served> served_;
  std::vector<std::string> failures_;
};

TEST_F(WebViewHostTest, TheWebViewShowsItsWindowsPageOnceTheEnvironmentAndControllerArrive) {
  FakeWebView made;
  WebViewEnvironment& environment = start_environment();
  EXPECT_EQ(environment_.user_data_folder, L"C:\\data\\webview");
  WebViewCallbacks callbacks;
  auto host = WebViewHost::create(environment, nullptr, {"main", "index.html"}, callbacks);
  host->post_message("{}");  // no page listens yet
  EXPECT_TRUE(environment_.controllers_asked.empty());
  EXPECT_FALSE(host->ready());

  environment_.arrive();
  ASSERT_EQ(environment_.controllers_asked.size(), 1u);
  EXPECT_TRUE(made.navigations.empty());
  environment_.controller_arrives(0, made);

  EXPECT_TRUE(host->ready());
  EXPECT_EQ(made.navigations, std::vector<std::string>{"http://zintrel.localhost/index.html"});
  // The label is set before any script of the page runs, as the GTK host does it.
  EXPECT_EQ(made.document_scripts, std::vector<std::string>{window_label_script("main")});
  EXPECT_EQ(made.request_filters, std::vector<std::string>{"http://zintrel.localhost/*"});
  EXPECT_TRUE(made.posted.empty());
  host->post_message(R"({"event":"tick","payload":18446744073709551615})");
  // Text as it was made: integers beyond 2^53 arrive exact.
  EXPECT_EQ(made.posted,
            std::vector<std::string>{R"({"event":"tick","payload":18446744073709551615})"});

  host.reset();
  EXPECT_TRUE(made.closed);
  // Every reference the host took is given back.
  EXPECT_EQ(made.view.references(), 0);
  EXPECT_EQ(made.controller.references(), 0);
  EXPECT_EQ(made.settings.references(), 0);
}

TEST(WebViewSettingsTest, EachBuildTypeEndsWithItsSettings) {
  struct Row {
    BuildKind kind;
    bool dev_tools;
    bool context_menus_and_browser_keys;
  };
  const Row rows[] = {
      {BuildKind::debug, true, true},
      {BuildKind::develop, false, true},
      {BuildKind::release, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.kind));
    doubles::FakeCoreWebView2Settings5 settings;
    SettingValues values;
    testing::record_settings(settings, values);
    ASSERT_TRUE(apply_web_view_settings(settings, web_view_settings_for(row.kind)).ok());
    const SettingValues expected{
        {"AreDevToolsEnabled", row.dev_tools},
        {"AreDefaultContextMenusEnabled", row.context_menus_and_browser_keys},
        {"AreBrowserAcceleratorKeysEnabled", row.context_menus_and_browser_keys},
        {"IsZoomControlEnabled", false},
        {"IsPinchZoomEnabled", false},
        {"IsStatusBarEnabled", false},
        {"AreHostObjectsAllowed", false},
        {"IsGeneralAutofillEnabled", true},
    };
    EXPECT_EQ(values, expected);
    EXPECT_EQ(settings.references(), 0);
  }
}

TEST_F(WebViewHostTest, TheWebViewEndsWithTheSettingsOfThisBuild) {
  FakeWebView& made = main_;
  open(made);
  doubles::FakeCoreWebView2Settings5 alone;
  SettingValues expected;
  testing::record_settings(alone, expected);
  ASSERT_TRUE(apply_web_view_settings(alone, web_view_settings_for(kThisBuild)).ok());
  EXPECT_EQ(made.setting_values, expected);
}

TEST_F(WebViewHostTest, EachRequestIsAnsweredAsTheFrontEndServerAnswersIt) {
  FakeWebView& made = main_;
  open(made);
  // The two pages, an asset, a folder and a path that names no file, which gets the main page.
  for (const std::string url :
       {"http://zintrel.localhost/", "http://zintrel.localhost/index.html",
        "http://zintrel.localhost/overlay.html", "http://zintrel.localhost/favicon.png",
        "http://zintrel.localhost/no/such/page?x=1"}) {
    SCOPED_TRACE(url);
    const Served page = request(made, url);
    const Served expected = expected_for(assets_, site_, url);
    EXPECT_EQ(page.status, expected.status);
    EXPECT_EQ(page.reason, "OK");
    ASSERT_EQ(page.headers.size(), expected.headers.size());
    for (std::size_t i = 0; i < page.headers.size(); ++i) {
      EXPECT_EQ(page.headers[i].first, expected.headers[i].first);
      EXPECT_EQ(without_nonces(page.headers[i].second), without_nonces(expected.headers[i].second));
    }
    EXPECT_TRUE(without_nonces(page.body) == without_nonces(expected.body));
  }
  const Served missing = request(made, "http://zintrel.localhost/no/such/page");
  const Served main_page = request(made, "http://zintrel.localhost/index.html");
  EXPECT_EQ(missing.status, 200);
  EXPECT_TRUE(without_nonces(missing.body) == without_nonces(main_page.body));
}

TEST_F(WebViewHostTest, EveryPageResponseCarriesNoncesOfItsOwn) {
  FakeWebView& made = main_;
  open(made);
  const auto policy = [](const Served& served) {
    for (const auto& [name, value] : served.headers) {
      if (name == "Content-Security-Policy") return value;
    }
    return std::string();
  };
  const Served first = request(made, "http://zintrel.localhost/overlay.html");
  const Served second = request(made, "http://zintrel.localhost/overlay.html");
  ASSERT_NE(policy(first).find("'nonce-"), std::string::npos);
  EXPECT_NE(policy(first), policy(second));
  EXPECT_NE(first.body, second.body);
  EXPECT_EQ(without_nonces(policy(first)), without_nonces(policy(second)));
}

TEST_F(WebViewHostTest, AnswersAreMadeOnAWorkerAndHandedToTheWebViewOnTheLoop) {
  std::vector<std::function<void()>> jobs;
  start_environment([&jobs](std::function<void()> work) { jobs.push_back(std::move(work)); });
  environment_.arrive();
  FakeWebView& made = main_;
  open(made);

  PageRequest page("http://zintrel.localhost/index.html");
  ASSERT_EQ(made.on_request->Invoke(&made.view, &page.args), S_OK);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(posted_.waiting(), 0u);

  std::thread worker(jobs.front());
  worker.join();
  EXPECT_TRUE(served_.empty()) << "the response is made on the loop, not on the worker";
  EXPECT_EQ(page.completions, 0);
  posted_.run_all();
  EXPECT_EQ(page.completions, 1);
  ASSERT_EQ(served_.size(), 1u);
  EXPECT_EQ(served_[0].status, 200);
}

TEST_F(WebViewHostTest, ACallIsAnsweredUnderItsIdOnceTheMessageHandlerHasReturned) {
  FakeWebView& made = main_;
  open(made);
  ASSERT_EQ(made.page_posts("http://zintrel.localhost/index.html",
                            R"({"id":18446744073709551615,"command":"plugin:app|version"})"),
            S_OK);
  EXPECT_TRUE(made.posted.empty()) << "nothing runs inside the web view's handler";
  posted_.run_all();
  const std::string version = host::ReplyHandle::error_json(app_.context().version);
  EXPECT_EQ(made.posted, std::vector<std::string>{
                             R"({"id":18446744073709551615,"ok":true,"value":)" + version + "}"});
}

TEST_F(WebViewHostTest, ACallIsMadeAsTheWindowWhoseWebViewCarriedIt) {
  FakeWebView& main = main_;
  FakeWebView& hud = hud_;
  open(main);
  open(hud, {"hud", "overlay.html", true});
  ASSERT_EQ(hud.page_posts("http://zintrel.localhost/overlay.html",
                           R"({"id":4,"command":"plugin:window|set_size",)"
                           R"("args":{"width":300,"height":120}})"),
            S_OK);
  // A call may wait for a dialog, whose loop would hang the web view inside its handler.
  EXPECT_TRUE(desktop_.made.empty()) << "the call ran inside the web view's handler";
  posted_.run_all();
  EXPECT_EQ(desktop_.made, std::vector<std::string>{"hud set_size"});
  EXPECT_EQ(hud.posted, std::vector<std::string>{R"({"id":4,"ok":true,"value":null})"});
  EXPECT_TRUE(main.posted.empty());

  // A command the hud's grants leave out is refused to it, whatever its page says.
  ASSERT_EQ(hud.page_posts("http://zintrel.localhost/overlay.html",
                           R"({"id":5,"command":"list_tweaks","args":{"window":"main"}})"),
            S_OK);
  posted_.run_all();
  ASSERT_EQ(hud.posted.size(), 2u);
  EXPECT_EQ(hud.posted[1],
            R"({"id":5,"ok":false,"value":"Command list_tweaks not allowed by ACL"})");
}

TEST_F(WebViewHostTest, AnAnswerMadeOnTheLoopComesAfterWhatTheCallSentBeforeIt) {
  FakeWebView& hud = hud_;
  open(hud, {"hud", "overlay.html", true});
  // The operation sends a progress message to its page the way the application's emit_to does,
  // through the loop, then answers at once on the loop thread.
  desktop_.while_made = [this] {
    posted_.poster()(
        [this] { hosts_["hud"]->post_message(R"({"event":"progress","payload":1})"); });
  };
  ASSERT_EQ(hud.page_posts("http://zintrel.localhost/overlay.html",
                           R"({"id":6,"command":"plugin:window|set_size",)"
                           R"("args":{"width":300,"height":120}})"),
            S_OK);
  posted_.run_all();
  EXPECT_EQ(hud.posted, (std::vector<std::string>{R"({"event":"progress","payload":1})",
                                                  R"({"id":6,"ok":true,"value":null})"}));
}

TEST_F(WebViewHostTest, ACallFromAPageOfAnotherOriginIsRefused) {
  FakeWebView& made = main_;
  open(made);
  for (const std::string source :
       {"https://example.com/index.html", "http://zintrel.localhost.example.com/index.html",
        "https://zintrel.localhost/index.html"}) {
    SCOPED_TRACE(source);
    made.posted.clear();
    ASSERT_EQ(made.page_posts(source, R"({"id":9,"command":"plugin:app|version"})"), S_OK);
    posted_.run_all();
    EXPECT_EQ(
        made.posted,
        std::vector<std::string>{
            R"({"id":9,"ok":false,"value":"Command plugin:app|version not allowed by ACL"})"});
  }
}

TEST_F(WebViewHostTest, AMessageWithoutAnIdOrNotTextGetsNoAnswer) {
  FakeWebView& made = main_;
  open(made);
  ASSERT_EQ(made.page_posts("http://zintrel.localhost/index.html", R"({"command":"x"})"), S_OK);
  doubles::FakeCoreWebView2WebMessageReceivedEventArgs not_text;
  not_text.on_get_Source = [](LPWSTR* out) {
    *out = testing::co_string(L"http://zintrel.localhost/index.html");
    return S_OK;
  };
  not_text.on_TryGetWebMessageAsString = [](LPWSTR*) { return E_INVALIDARG; };
  ASSERT_EQ(made.on_message->Invoke(&made.view, &not_text), S_OK);
  posted_.run_all();
  EXPECT_TRUE(made.posted.empty());
}

TEST_F(WebViewHostTest, TheWebViewStaysOnTheApplicationsOriginAndOpensNoWindows) {
  FakeWebView& made = main_;
  open(made);
  const std::pair<const char*, bool> cases[] = {
      {"http://zintrel.localhost/index.html", true},
      {"http://zintrel.localhost/", true},
      {"http://zintrel.localhost", true},
      {"https://example.com/", false},
      {"http://zintrel.localhost.example.com/", false},
      {"https://zintrel.localhost/index.html", false},
      {"about:blank", false},
      {"file:///C:/Windows/win.ini", false},
  };
  for (const auto& [uri, allowed] : cases) {
    EXPECT_EQ(made.navigation_allowed(uri), allowed) << uri;
  }

  doubles::FakeCoreWebView2NewWindowRequestedEventArgs args;
  bool handled = false;
  args.on_put_Handled = [&](BOOL value) {
    handled = value != FALSE;
    return S_OK;
  };
  args.on_get_Uri = [](LPWSTR* out) {
    *out = testing::co_string(L"http://zintrel.localhost/index.html");
    return S_OK;
  };
  ASSERT_EQ(made.on_new_window->Invoke(&made.view, &args), S_OK);
  // Handled with no new web view given: none opens, and window.open gives null.
  EXPECT_TRUE(handled);
}

TEST_F(WebViewHostTest, OnlyATransparentWindowGetsAClearBackground) {
  FakeWebView& main = main_;
  FakeWebView& hud = hud_;
  open(main);
  open(hud, {"hud", "overlay.html", true});
  EXPECT_FALSE(main.background.has_value());
  ASSERT_TRUE(hud.background.has_value());
  EXPECT_EQ(hud.background->A, 0);
  EXPECT_EQ(hud.navigations, std::vector<std::string>{"http://zintrel.localhost/overlay.html"});
  EXPECT_EQ(hud.document_scripts, std::vector<std::string>{window_label_script("hud")});
}

TEST_F(WebViewHostTest, BoundsAndFocusAskedBeforeTheWebViewArrivesReachItWhenItDoes) {
  start_environment();
  environment_.arrive();
  FakeWebView made;
  auto host = WebViewHost::create(*web_environment_, nullptr, {"main", "index.html"}, {});
  host->set_bounds(RECT{6, 6, 994, 694});
  host->focus();
  EXPECT_TRUE(made.bounds.empty());
  environment_.controller_arrives(0, made);
  ASSERT_EQ(made.bounds.size(), 1u);
  EXPECT_EQ(made.bounds[0].right, 994);
  EXPECT_EQ(made.focus_moves, 1);

  // After a resize the web view fills the new area.
  host->set_bounds(RECT{0, 0, 1920, 1040});
  ASSERT_EQ(made.bounds.size(), 2u);
  EXPECT_EQ(made.bounds[1].right, 1920);
  EXPECT_EQ(made.bounds[1].bottom, 1040);
  host->focus();
  EXPECT_EQ(made.focus_moves, 2);
}

// What the page opens after its window moved (a list, a date picker) opens under its control.
TEST_F(WebViewHostTest, EveryMoveOfTheWindowIsToldToTheWebViewThatHasArrived) {
  start_environment();
  environment_.arrive();
  FakeWebView made;
  int moves = 0;
  made.controller.on_NotifyParentWindowPositionChanged = [&moves] {
    ++moves;
    return S_OK;
  };
  auto host = WebViewHost::create(*web_environment_, nullptr, {"main", "index.html"}, {});
  host->parent_moved();  // none to tell yet: it reads its place as it arrives
  environment_.controller_arrives(0, made);
  EXPECT_EQ(moves, 0);
  host->parent_moved();
  host->parent_moved();
  EXPECT_EQ(moves, 2);
}

TEST_F(WebViewHostTest, AFailedPageProcessReloadsThePageAndALostBrowserIsReported) {
  FakeWebView& made = main_;
  open(made);
  for (auto kind : {COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED,
                    COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE,
                    COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED,
                    COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED}) {
    doubles::FakeCoreWebView2ProcessFailedEventArgs args;
    args.on_get_ProcessFailedKind = [kind](COREWEBVIEW2_PROCESS_FAILED_KIND* out) {
      *out = kind;
      return S_OK;
    };
    ASSERT_EQ(made.on_process_failed->Invoke(&made.view, &args), S_OK);
  }
  EXPECT_EQ(made.reloads, 2);
  EXPECT_TRUE(failures_.empty()) << "reported from the loop, not inside the handler";
  posted_.run_all();
  EXPECT_EQ(failures_, std::vector<std::string>{
                           "the web view of the window main ended: its browser process exited"});
  EXPECT_FALSE(hosts_["main"]->ready());
}

TEST_F(WebViewHostTest, AnEnvironmentOrControllerThatFailsIsReportedWithTheSystemsText) {
  start_environment();
  std::vector<std::string> failed;
  WebViewCallbacks callbacks;
  callbacks.on_failed = [&](const std::string& error) { failed.push_back(error); };
  auto first = WebViewHost::create(*web_environment_, nullptr, {"main", "index.html"}, callbacks);
  environment_.arrive(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  posted_.run_all();
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].rfind("could not create the WebView2 environment: ", 0), 0u) << failed[0];
  EXPECT_NE(failed[0].find("(os error 2)"), std::string::npos) << failed[0];

  // A web view asked for after the failure learns of it too.
  auto second = WebViewHost::create(*web_environment_, nullptr, {"hud", "overlay.html"}, callbacks);
  posted_.run_all();
  ASSERT_EQ(failed.size(), 2u);
  EXPECT_EQ(failed[1], failed[0]);
}

TEST_F(WebViewHostTest, AControllerThatFailsIsReportedWithTheSystemsText) {
  start_environment();
  environment_.arrive();
  std::vector<std::string> failed;
  WebViewCallbacks callbacks;
  callbacks.on_failed = [&](const std::string& error) { failed.push_back(error); };
  auto host = WebViewHost::create(*web_environment_, nullptr, {"main", "index.html"}, callbacks);
  auto handler = std::move(environment_.controllers_asked.at(0));
  handler->Invoke(E_ACCESSDENIED, nullptr);
  posted_.run_all();
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].rfind("could not create the web view of the window main: ", 0), 0u)
      << failed[0];
  EXPECT_FALSE(host->ready());
}

TEST_F(WebViewHostTest, AWebViewArrivingForAClosedWindowIsClosedAtOnce) {
  start_environment();
  environment_.arrive();
  FakeWebView made;
  auto host = WebViewHost::create(*web_environment_, nullptr, {"main", "index.html"}, {});
  host.reset();
  environment_.controller_arrives(0, made);
  EXPECT_TRUE(made.closed);
  EXPECT_TRUE(made.navigations.empty());
  EXPECT_EQ(made.controller.references(), 0);
}

TEST(ComCallbackDeathTest, AFaultInAHandlerEndsTheProcessAsAPanicDoes) {
  EXPECT_EXIT(
      {
        (void)set_panic_hook([](const PanicInfo& info) {
          std::fprintf(stderr, "panicked: %s\n", info.message.value_or("?").c_str());
        });
        auto handler = make_callback<ICoreWebView2WebMessageReceivedEventHandler>(
            IID_ICoreWebView2WebMessageReceivedEventHandler,
            [](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*) -> HRESULT {
              throw std::runtime_error("a fault in the handler");
            });
        (void)handler->Invoke(nullptr, nullptr);
      },
      ::testing::ExitedWithCode(kPanicExitCode), "panicked: a fault in the handler");
}

TEST(WebViewUserDataTest, TheWebViewKeepsItsDataUnderTheLocalApplicationDataFolder) {
  auto folder = web_view_user_data_folder("com.oskel.zintrel-app");
  ASSERT_TRUE(folder.ok()) << folder.error();
  auto local = platform::local_app_data_folder();
  ASSERT_TRUE(local.ok());
  EXPECT_EQ(*folder, *local / "com.oskel.zintrel-app" / "webview");
  // The known folder, not the roaming one the program's own files live in.
  const auto variable = platform::get_env("LOCALAPPDATA");
  ASSERT_TRUE(variable.has_value());
  EXPECT_TRUE(std::filesystem::equivalent(*local, std::filesystem::u8path(*variable)));
}

TEST(WebViewLoaderTest, AMissingLoaderIsNamedInTheFailure) {
  auto loaded = load_web_view_loader(std::filesystem::path(L"C:\\no-such-folder"));
  ASSERT_FALSE(loaded.ok());
  EXPECT_NE(loaded.error().find("WebView2Loader.dll"), std::string::npos) << loaded.error();
}

TEST(WebViewLoaderTest, TheLoaderBesideTheProgramHasBothEntryPoints) {
  auto program = platform::current_executable_path();
  ASSERT_TRUE(program.ok());
  auto loaded = load_web_view_loader(program->parent_path());
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  // No WebView2 Runtime runs here: the loader says so rather than answering a version.
  auto version = available_browser_version(*loaded);
  if (version.ok()) GTEST_SKIP() << "a WebView2 Runtime is installed: " << *version;
  EXPECT_FALSE(version.error().empty());
}

}  // namespace
}  // namespace zintrel::window_host::win32
