#include "window_host/gtk/gtk_app.h"

#include <gtk/gtk.h>

#include "commands/async_runtime.h"
#include "host/registering_builder.h"
#include "platform/environment.h"
#include "platform/process.h"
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
    : DesktopApp(std::move(context), std::move(states), std::move(window_handler),
                 std::string(kAppOrigin)) {
  register_save_dialog(on_main_thread);
}

GtkApp::~GtkApp() {
  tray_.reset();
  windows_.clear();
  if (web_context_) g_object_unref(web_context_);
}

void GtkApp::close_everything() {
  tray_.reset();
  for (auto& [label, open] : windows_) open.window->destroy();
  gdk_display_flush(gdk_display_get_default());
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
                WebWindow* main = static_cast<GtkApp*>(data)->find_window(kMainWindowLabel);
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
    windows_.add(config.label,
                 OpenWindow{std::make_unique<WebWindow>(*this, config, view_options_)});
  }
  if (setup) {
    if (auto set_up = setup(*this); !set_up.ok()) return Fail(set_up.error());
  }
  if (windows_.empty()) return exit_code_;
  gtk_main();
  return exit_code_;
}

void GtkApp::send_event(const std::optional<std::string>& label, const std::string& message) {
  const std::string script = "window.__zintrelEvent?.(" + message + ");";
  if (label) {
    if (WebWindow* target = find_window(*label)) target->run_page_script(script);
    return;
  }
  for (auto& [name, open] : windows_) open.window->run_page_script(script);
}

void GtkApp::run_on_loop(const std::function<void()>& work) {
  (void)run_on_main<bool>([&] {
    work();
    return true;
  });
}

void GtkApp::post_to_loop(std::function<void()> work) { post_to_main(std::move(work)); }

DesktopApp::OpenWindowRef GtkApp::open_window_ref(std::string_view label) {
  OpenWindow* open = windows_.find_open(label);
  return open ? OpenWindowRef{open->window.get(), open->window.get()} : OpenWindowRef{};
}

WebWindow* GtkApp::find_window(std::string_view label) {
  OpenWindow* open = windows_.find(label);
  return open ? open->window.get() : nullptr;
}

Result<host::Window*> GtkApp::create_window(const host::WindowConfig& config) {
  return run_on_main<Result<host::Window*>>([&]() -> Result<host::Window*> {
    if (!web_context_) return Fail("the application is not running");
    auto room = windows_.make_room(config.label);
    if (!room.ok()) return Fail(room.error());
    if (*room) {
      // A closed one whose release is still queued: released here instead, after its signal.
      post_to_main([closed = std::make_shared<OpenWindow>(std::move(**room))] {});
    }
    OpenWindow& made = windows_.add(
        config.label, OpenWindow{std::make_unique<WebWindow>(*this, config, view_options_)});
    return static_cast<host::Window*>(made.window.get());
  });
}

GtkWindow* GtkApp::native_window(std::string_view label) {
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
  close_everything();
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

void GtkApp::on_window_event(WebWindow& window, host::WindowEvent& event) {
  handle_window_event(window, event);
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
    const bool ends = windows_.release(
        label, [gone](const OpenWindow& open) { return open.window.get() == gone; });
    if (!ends) return;
    close_everything();
    gtk_main_quit();
  });
}

// ---- The builder. ----

namespace {

// Every call goes through the bridge, which hands application commands to the dispatcher;
// the registered invoke handler is that same dispatcher.
class GtkBuilder final : public host::RegisteringBuilder {
 public:
  Result<int> run(host::AppContext context) override {
    register_updater(plugins_, context, states_);
    return run_to_the_end(std::make_unique<GtkApp>(std::move(context), std::move(states_),
                                                   std::move(window_handler_)),
                          [this](GtkApp& app) { return app.run(setup_, fonts_); });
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
