#include "window_host/gtk/gtk_app.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "commands/async_runtime.h"
#include "host/registering_builder.h"
#include "host/save_dialog.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "updater/curl_transport.h"
#include "updater/updater.h"
#include "window_host/bridge/page_message.h"
#include "window_host/gtk/dialogs.h"
#include "window_host/gtk/front_end_scheme.h"
#include "window_host/gtk/main_thread.h"
#include "window_host/gtk/page_message.h"
#include "window_host/gtk/web_view_fonts.h"

namespace zintrel::window_host::gtk {
namespace {

// The web view's own files in the data folder: its pages' storage, its cache, its fonts' file.
std::filesystem::path web_view_folder(const std::filesystem::path& data_dir) {
  return data_dir / "webview";
}

// A WebDriver session starts the program with this variable naming the driver's endpoint; only
// then may the program be driven, and never in a release build.
bool started_by_webdriver() {
#ifdef ZINTREL_ALLOW_AUTOMATION
  return platform::get_env("WEBKIT_INSPECTOR_SERVER").has_value();
#else
  return false;
#endif
}

constexpr bool kDeveloperExtras =
#ifdef ZINTREL_DEVELOPER_EXTRAS
    true;
#else
    false;
#endif

// The native save dialog for commands that run on a worker: the dialog itself runs on the
// event loop while the worker waits.
class NativeSaveDialogService final : public host::SaveDialogService {
 public:
  explicit NativeSaveDialogService(GtkApp& app) : app_(app) {}

  Result<host::SaveDialogAnswer> show_save_dialog(const host::SaveDialogRequest& request) override {
    if (on_main_thread()) return Fail("the save dialog cannot wait on the event-loop thread");
    FileDialogOptions options;
    options.title = request.title;
    options.default_path = request.proposed_file_name;
    options.filters = request.filters;
    auto chosen = run_on_main<Result<std::optional<std::string>>>(
        [&] { return app_.save_dialog(request.owner_window, options); });
    if (!chosen.ok()) return Fail(chosen.error());
    return host::SaveDialogAnswer{*chosen};
  }

 private:
  GtkApp& app_;
};

std::string take_json(char* text) {
  std::string result = text ? text : "";
  g_free(text);
  return result;
}

void answer_page(WebKitScriptMessageReply* reply, JSCContext* js, const host::Reply& answer) {
  JSCValue* value = jsc_value_new_string(js, reply_envelope(answer).c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

}  // namespace

GtkApp::GtkApp(host::AppContext context, host::ManagedStates states,
               host::WindowEventHandler window_handler)
    : context_(std::move(context)),
      states_(std::move(states)),
      window_handler_(std::move(window_handler)),
      resolver_(host::make_path_resolver(context_.identifier)),
      assets_(context_.assets),
      site_{std::string(kAppOrigin), context_.security.content_security_policy,
            context_.web_services} {
  states_.manage<host::SaveDialogService>(std::make_shared<NativeSaveDialogService>(*this));
}

GtkApp::~GtkApp() {
  tray_.reset();
  windows_.clear();
  if (web_context_) g_object_unref(web_context_);
}

Status GtkApp::create_web_context() {
  // Local storage and the rest of the pages' data live in the data folder, so they survive a
  // restart like every other file the program keeps.
  const std::filesystem::path web_data = web_view_folder(data_dir_);
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", (web_data / "data").c_str(), "base-cache-directory",
      (web_data / "cache").c_str(), nullptr);
  web_context_ = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);

  RequestWorker worker;
  if (auto runtime = states_.get<AsyncRuntime>()) {
    worker = [runtime](std::function<void()> work) { runtime->spawn(std::move(work)); };
  }
  register_front_end_scheme(web_context_, assets_, site_, std::move(worker));

  automation_ = started_by_webdriver();
  if (automation_) {
    webkit_web_context_set_automation_allowed(web_context_, TRUE);
    g_signal_connect(
        web_context_, "automation-started",
        G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
          auto* app = static_cast<GtkApp*>(self);
          WebKitApplicationInfo* info = webkit_application_info_new();
          webkit_application_info_set_name(info, app->context_.product_name.c_str());
          webkit_automation_session_set_application_info(session, info);
          webkit_application_info_unref(info);
          // The driver works on the main window; the program opens no windows for it.
          g_signal_connect(
              session, "create-web-view",
              G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) -> WebKitWebView* {
                WebWindow* main = static_cast<GtkApp*>(data)->find_window("main");
                return main ? main->web_view() : nullptr;
              }),
              self);
        }),
        this);
  }
  return Ok();
}

Result<int> GtkApp::run(const host::SetupHook& setup, WebViewFontSetup& fonts) {
  auto data_dir = resolver_->app_data_dir();
  if (!data_dir.ok()) return Fail("could not resolve the app data folder: " + data_dir.error());
  data_dir_ = *data_dir;
  // The web view's font configuration, looked up while the program started, is in place before
  // the toolkit starts (see WebViewFontSetup). Without it the web view only finds its fonts more
  // slowly, so a failure is not reported.
  (void)fonts.apply(web_view_folder(data_dir_));
  // Without a display there is no window to run: the host fails, and start-up reports it.
  if (!gtk_init_check(nullptr, nullptr)) return Fail("cannot open the display");
  mark_main_thread();
  if (auto created = create_web_context(); !created.ok()) return Fail(created.error());
  view_options_ = WebViewOptions{web_context_, kDeveloperExtras, automation_};
  for (const auto& config : context_.windows) {
    if (!config.create) continue;
    windows_.emplace(config.label, std::make_unique<WebWindow>(*this, config, view_options_));
  }
  if (setup) {
    if (auto set_up = setup(*this); !set_up.ok()) return Fail(set_up.error());
  }
  if (windows_.empty()) return exit_code_;
  gtk_main();
  return exit_code_;
}

void GtkApp::emit(std::string_view event, std::string payload_json) {
  std::string script = "window.__zintrelEvent?.(" + event_message_json(event, payload_json) + ");";
  post_to_main([this, script = std::move(script)] {
    for (auto& [label, window] : windows_) window->run_page_script(script);
  });
}

void GtkApp::emit_to(std::string_view window, std::string_view event, std::string payload_json) {
  std::string script = "window.__zintrelEvent?.(" + event_message_json(event, payload_json) + ");";
  post_to_main([this, label = std::string(window), script = std::move(script)] {
    if (WebWindow* target = find_window(label)) target->run_page_script(script);
  });
}

WebWindow* GtkApp::find_window(std::string_view label) const {
  const auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

host::Window* GtkApp::get_window(std::string_view label) {
  // A closed window stays in the list until its destroy signal has finished.
  return run_on_main<host::Window*>([&]() -> host::Window* {
    WebWindow* window = find_window(label);
    return window && !window->closed() ? window : nullptr;
  });
}

Result<host::Window*> GtkApp::create_window(const host::WindowConfig& config) {
  return run_on_main<Result<host::Window*>>([&]() -> Result<host::Window*> {
    if (!web_context_) return Fail("the application is not running");
    const auto it = windows_.find(config.label);
    if (it != windows_.end()) {
      if (!it->second->closed()) return Fail("a window labelled " + config.label + " exists");
      // A closed one whose release is still queued: released here instead, after its signal.
      WebWindow* closed = it->second.release();
      windows_.erase(it);
      post_to_main([closed] { delete closed; });
    }
    auto window = std::make_unique<WebWindow>(*this, config, view_options_);
    WebWindow* made = window.get();
    windows_.emplace(config.label, std::move(window));
    return static_cast<host::Window*>(made);
  });
}

GtkWindow* GtkApp::native_window(std::string_view label) const {
  WebWindow* window = find_window(label);
  return window ? window->native() : nullptr;
}

Status GtkApp::create_tray_icon(host::TrayIconOptions settings) {
  auto tray = TrayIndicator::create(*this, std::move(settings), data_dir_);
  if (!tray.ok()) return Fail(tray.error());
  tray_ = std::move(*tray);
  return Ok();
}

void GtkApp::show_message_dialog(host::MessageDialogOptions settings) {
  post_to_main([this, settings = std::move(settings)] {
    show_message_dialog_now(
        settings, settings.parent_window ? native_window(*settings.parent_window) : nullptr);
  });
}

void GtkApp::exit(int code) {
  tray_.reset();
  for (auto& [label, window] : windows_) window->destroy();
  gdk_display_flush(gdk_display_get_default());
  platform::exit_process_now(code);
}

Result<std::vector<std::string>> GtkApp::open_dialog(std::string_view window,
                                                     const FileDialogOptions& options) {
  return run_on_main<std::vector<std::string>>(
      [&] { return run_open_dialog(options, native_window(window)); });
}

Result<std::optional<std::string>> GtkApp::save_dialog(std::string_view window,
                                                       const FileDialogOptions& options) {
  return run_on_main<std::optional<std::string>>(
      [&] { return run_save_dialog(options, native_window(window)); });
}

Status GtkApp::message_dialog(std::string_view window, const host::MessageDialogOptions& settings) {
  run_on_main<bool>([&] {
    run_message_dialog(settings, native_window(window));
    return true;
  });
  return Ok();
}

Status GtkApp::open_url(std::string_view url) {
  const std::string text(url);
  GError* error = nullptr;
  GAppLaunchContext* launch = user_launch_context(web_view_folder(data_dir_));
  const gboolean launched = g_app_info_launch_default_for_uri(text.c_str(), launch, &error);
  g_object_unref(launch);
  if (!launched) {
    std::string message = error ? error->message : "unknown error";
    g_clear_error(&error);
    return Fail("failed to open " + text + ": " + message);
  }
  return Ok();
}

Result<std::string> GtkApp::window_operation(std::string_view target, std::string_view operation,
                                             const JsonValue& args) {
  return run_on_main<Result<std::string>>([&]() -> Result<std::string> {
    WebWindow* window = find_window(target);
    if (!window) return Fail("window not found");
    return host::run_window_operation(*window, operation, args);
  });
}

Status GtkApp::restart_process() {
  auto program = platform::current_executable_path();
  if (!program.ok()) return Fail(program.error().text());
  auto started = platform::ChildProcess::spawn(*program, {});
  if (!started.ok()) return Fail(started.error().text());
  exit(0);
  return Ok();
}

std::optional<Result<std::string>> GtkApp::other_operation(std::string_view window,
                                                           std::string_view key,
                                                           const JsonValue& args) {
  // Every page receives every event, so listening needs no bookkeeping here.
  if (key == "plugin:event|listen" || key == "plugin:event|unlisten") {
    return Result<std::string>(std::string("null"));
  }
  return HostOperations::other_operation(window, key, args);
}

void GtkApp::on_window_event(WebWindow& window, host::WindowEvent& event) {
  if (window_handler_) window_handler_(window, event);
}

void GtkApp::on_page_message(WebWindow& window, JSCValue* message,
                             WebKitScriptMessageReply* reply) {
  webkit_script_message_reply_ref(reply);
  JSCContext* js = jsc_value_get_context(message);
  g_object_ref(js);
  host::ReplyHandle::Deliver deliver = [reply, js](host::Reply answer) {
    auto finish = [reply, js, answer = std::move(answer)] {
      answer_page(reply, js, answer);
      webkit_script_message_reply_unref(reply);
      g_object_unref(js);
    };
    if (on_main_thread()) {
      finish();
    } else {
      post_to_main(std::move(finish));
    }
  };

  // The page posts its call as JSON text, so that integers beyond a JavaScript number's exact
  // range arrive as written; any other value is taken as its JSON.
  auto parsed = parse_page_message(take_json(
      jsc_value_is_string(message) ? jsc_value_to_string(message) : jsc_value_to_json(message, 0)));
  if (!parsed.ok()) {
    deliver({false, host::ReplyHandle::error_json(parsed.error())});
    return;
  }
  PageCall call;
  // The window is the one whose web view carries the message, whatever the page claims; the
  // origin is that of the page shown in it.
  call.window = window.label();
  call.origin = caller_origin_of(window.page_uri(), kAppOrigin);
  call.command = std::move(parsed->command);
  call.args = std::move(parsed->args);
  handle_page_call(*this, *this, std::move(call), std::move(deliver));
}

void GtkApp::on_window_destroyed(WebWindow& window) {
  const std::string label = window.label();
  // Released once GTK has finished with the window's signal, unless a new window has taken
  // the label meanwhile.
  post_to_main([this, label, gone = &window] {
    const auto it = windows_.find(label);
    if (it != windows_.end() && it->second.get() == gone) windows_.erase(it);
    if (windows_.empty()) gtk_main_quit();
  });
}

// ---- The builder. ----

namespace {

// Every call goes through the bridge, which hands application commands to the dispatcher;
// the registered invoke handler is that same dispatcher.
class GtkBuilder final : public host::RegisteringBuilder {
 public:
  Result<int> run(host::AppContext context) override {
    if (std::find(plugins_.begin(), plugins_.end(), host::Plugin::updater) != plugins_.end()) {
      states_.manage(std::make_shared<updater::Updater>(
          updater::UpdaterOptions{context.updater, context.version},
          updater::make_curl_transport({"zintrel/" + context.version, std::nullopt})));
    }
    GtkApp app(std::move(context), std::move(states_), std::move(window_handler_));
    return app.run(setup_, fonts_);
  }

 private:
  // Made with the builder, which the program makes before its own start-up work.
  WebViewFontSetup fonts_;
};

}  // namespace
}  // namespace zintrel::window_host::gtk

namespace zintrel::host {

std::unique_ptr<AppBuilder> create_app_builder() {
  return std::make_unique<window_host::gtk::GtkBuilder>();
}

}  // namespace zintrel::host

// What the program calls when it loads this host as a library (window_host/gtk_loader.cpp): a
// new builder, which the caller owns.
extern "C" zintrel::host::AppBuilder* zintrel_create_gtk_app_builder();
extern "C" zintrel::host::AppBuilder* zintrel_create_gtk_app_builder() {
  return new zintrel::window_host::gtk::GtkBuilder();
}
