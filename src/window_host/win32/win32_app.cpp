#include "window_host/win32/win32_app.h"

#include <objbase.h>

#include <utility>

#include "commands/async_runtime.h"
#include "host/save_dialog.h"
#include "platform/error_messages.h"
#include "platform/process.h"
#include "window_host/win32/save_dialog_service.h"
#include "window_host/win32/shell_actions.h"

namespace zintrel::window_host::win32 {

WebViewLoading web_view_beside_program() {
  return []() -> Expected<WebViewEntryPoints, WebViewFailure> {
    auto program = platform::current_executable_path();
    if (!program.ok()) {
      return Fail(WebViewFailure{WebViewProblem::loader_missing, program.error().text()});
    }
    return find_web_view(program->parent_path());
  };
}

namespace {

// The name users know the program by, as its windows show it: the first configured title.
std::string shown_name(const host::AppContext& context) {
  for (const auto& window : context.windows) {
    if (window.title && !window.title->empty()) return *window.title;
  }
  return context.product_name;
}

}  // namespace

Win32App::Win32App(host::AppContext context, host::ManagedStates states,
                   host::WindowEventHandler window_handler, WebViewLoading web_view)
    : context_(std::move(context)),
      states_(std::move(states)),
      window_handler_(std::move(window_handler)),
      web_view_loading_(std::move(web_view)),
      resolver_(host::make_path_resolver(context_.identifier)),
      assets_(context_.assets),
      site_{std::string(kAppOrigin), context_.security.content_security_policy,
            context_.web_services} {}

Win32App::~Win32App() {
  tray_.reset();
  for (auto& [label, window] : windows_) {
    window.web_view.reset();
    window.native->destroy();
  }
  windows_.clear();
  channel_.reset();
  environment_.reset();
  loop_.reset();
  if (com_joined_) ::CoUninitialize();
}

DialogHost Win32App::dialog_host() {
  return DialogHost(loop_->loop_thread(),
                    [this](std::string_view label) { return native_handle(label); });
}

Status Win32App::start_web_views(const WebViewEntryPoints& loader) {
  auto folder = web_view_user_data_folder(context_.identifier);
  if (!folder.ok()) return Fail(folder.error());
  RequestWorker worker;
  if (auto runtime = states_.get<AsyncRuntime>()) {
    worker = [runtime](std::function<void()> work) { runtime->spawn(std::move(work)); };
  }
  const MainThread& loop = *loop_;
  PostToLoop post = [&loop](std::function<void()> work) { loop.post(std::move(work)); };
  environment_ = std::make_unique<WebViewEnvironment>(
      loader, *folder, FrontEndServing{&assets_, &site_, std::move(worker)}, post);
  channel_ = std::make_unique<PageChannel>(
      *this, *this, post,
      [this](std::string_view label, std::string text) { send_to_page(label, text); });
  return Ok();
}

Result<int> Win32App::run(const host::SetupHook& setup) {
  // The web view, the shell's dialogs and the notification area want a single-threaded
  // apartment on the thread of the windows.
  const HRESULT joined = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(joined)) {
    return Fail("cannot join a single-threaded apartment: " +
                platform::windows_error(static_cast<std::uint32_t>(joined)).text());
  }
  com_joined_ = true;
  auto loop = MainThread::create();
  if (!loop.ok()) return Fail(loop.error());
  loop_ = std::move(*loop);

  auto web_view = web_view_loading_();
  if (!web_view.ok()) {
    show_missing_runtime(shown_name(context_), web_view.error());
    return Fail(web_view.error().error());
  }
  if (auto started = start_web_views(*web_view); !started.ok()) return Fail(started.error());
  // The tuning report's save runs on a worker, which waits while the dialog runs here.
  states_.manage<host::SaveDialogService>(std::make_shared<NativeSaveDialogService>(dialog_host()));

  for (const auto& config : context_.windows) {
    if (!config.create) continue;
    if (auto opened = open_window(config); !opened.ok()) return Fail(opened.error());
  }
  if (setup) {
    if (auto set_up = setup(*this); !set_up.ok()) return Fail(set_up.error());
  }
  if (windows_.empty()) return exit_code_;
  const int code = MainThread::run_message_loop();
  if (failure_) return Fail(failure_->error());
  return code;
}

Result<NativeWindow*> Win32App::open_window(const host::WindowConfig& config) {
  auto native = NativeWindow::create(*this, *loop_, config);
  if (!native.ok()) return Fail(native.error());
  NativeWindow* window = native->get();
  OpenWindow open{std::move(*native), nullptr};
  if (environment_) {
    WebViewOptions options;
    options.label = config.label;
    options.url = config.url;
    options.transparent = config.transparent;
    WebViewCallbacks callbacks;
    callbacks.on_message = [this, label = config.label](std::string source_uri, std::string text) {
      channel_->take(label, source_uri, text);
    };
    callbacks.on_failed = [this](const std::string& error) { fail_web_view(error); };
    open.web_view =
        WebViewHost::create(*environment_, window->handle(), std::move(options), callbacks);
    WebViewHost* view = open.web_view.get();
    window->set_content(WindowContent{[view](const RECT& bounds) { view->set_bounds(bounds); },
                                      [view] { view->focus(); }, [view] { view->parent_moved(); }});
  }
  windows_.insert_or_assign(config.label, std::move(open));
  window->open();
  return window;
}

void Win32App::send_to_page(std::string_view label, const std::string& text) {
  const auto it = windows_.find(label);
  if (it == windows_.end() || it->second.native->closed() || !it->second.web_view) return;
  it->second.web_view->post_message(text);
}

void Win32App::send_to_pages(const std::string& text) {
  for (auto& [label, window] : windows_) {
    if (!window.native->closed() && window.web_view) window.web_view->post_message(text);
  }
}

void Win32App::emit(std::string_view event, std::string payload_json) {
  loop_->post([this, text = event_message_json(event, payload_json)] { send_to_pages(text); });
}

void Win32App::emit_to(std::string_view window, std::string_view event, std::string payload_json) {
  loop_->post([this, label = std::string(window), text = event_message_json(event, payload_json)] {
    send_to_page(label, text);
  });
}

NativeWindow* Win32App::window_named(std::string_view label) {
  const auto it = windows_.find(label);
  return it == windows_.end() || it->second.native->closed() ? nullptr : it->second.native.get();
}

HWND Win32App::native_handle(std::string_view label) {
  NativeWindow* window = window_named(label);
  return window ? window->handle() : nullptr;
}

host::Window* Win32App::get_window(std::string_view label) {
  return loop_->run<host::Window*>([&]() -> host::Window* { return window_named(label); });
}

Result<host::Window*> Win32App::create_window(const host::WindowConfig& config) {
  if (!loop_) return Fail("the application is not running");
  return loop_->run<Result<host::Window*>>([&]() -> Result<host::Window*> {
    const auto it = windows_.find(config.label);
    if (it != windows_.end()) {
      if (!it->second.native->closed()) {
        return Fail("a window labelled " + config.label + " exists");
      }
      // A closed one whose release is still queued: released once the system has finished with
      // it, as it would have been.
      auto closed = std::make_shared<OpenWindow>(std::move(it->second));
      windows_.erase(it);
      loop_->post([closed] {});
    }
    auto opened = open_window(config);
    if (!opened.ok()) return Fail(opened.error());
    return static_cast<host::Window*>(*opened);
  });
}

Status Win32App::create_tray_icon(host::TrayIconOptions settings) {
  return loop_->run<Status>([&]() -> Status {
    auto tray = TrayIcon::create(*this, std::move(settings));
    if (!tray.ok()) return Fail(tray.error());
    tray_ = std::move(*tray);
    return Ok();
  });
}

void Win32App::show_message_dialog(host::MessageDialogOptions settings) {
  dialog_host().show_message_dialog(std::move(settings));
}

void Win32App::exit(int code) {
  auto clean_up = [this] {
    tray_.reset();
    for (auto& [label, window] : windows_) {
      window.web_view.reset();
      window.native->destroy();
    }
  };
  if (loop_) {
    loop_->run<bool>([&] {
      clean_up();
      return true;
    });
  }
  platform::exit_process_now(code);
}

Result<std::vector<std::string>> Win32App::open_dialog(std::string_view window,
                                                       const FileDialogOptions& options) {
  return dialog_host().open_dialog(window, options);
}

Result<std::optional<std::string>> Win32App::save_dialog(std::string_view window,
                                                         const FileDialogOptions& options) {
  return dialog_host().save_dialog(window, options);
}

Status Win32App::message_dialog(std::string_view window,
                                const host::MessageDialogOptions& settings) {
  return dialog_host().message_dialog(window, settings);
}

Status Win32App::open_url(std::string_view url) { return win32::open_url(url); }

Result<std::string> Win32App::window_operation(std::string_view target, std::string_view operation,
                                               const JsonValue& args) {
  return loop_->run<Result<std::string>>([&]() -> Result<std::string> {
    NativeWindow* window = window_named(target);
    if (!window) return Fail("window not found");
    return host::run_window_operation(*window, operation, args);
  });
}

Status Win32App::restart_process() {
  return win32::restart_process([this](int code) { exit(code); });
}

std::optional<Result<std::string>> Win32App::other_operation(std::string_view window,
                                                             std::string_view key,
                                                             const JsonValue& args) {
  // Every page receives every event, so listening needs no bookkeeping here.
  if (key == "plugin:event|listen" || key == "plugin:event|unlisten") {
    return Result<std::string>(std::string("null"));
  }
  return HostOperations::other_operation(window, key, args);
}

void Win32App::on_window_event(NativeWindow& window, host::WindowEvent& event) {
  if (window_handler_) window_handler_(window, event);
}

void Win32App::on_window_destroyed(NativeWindow& window) {
  const std::string label = window.label();
  // Released once the system has finished with the window's messages, unless a new window has
  // taken the label meanwhile.
  loop_->post([this, label, gone = &window] {
    const auto it = windows_.find(label);
    if (it != windows_.end() && it->second.native.get() == gone) windows_.erase(it);
    if (windows_.empty()) ::PostQuitMessage(exit_code_);
  });
}

void Win32App::fail_web_view(const std::string& detail) {
  if (failure_) return;
  failure_ = WebViewFailure{WebViewProblem::runtime_failed, detail};
  // Told after the web view's handler has returned: a modal loop inside it would hang the web
  // view.
  loop_->post([this] {
    show_missing_runtime(shown_name(context_), *failure_);
    for (auto& [label, window] : windows_) window.web_view.reset();
    ::PostQuitMessage(exit_code_);
  });
}

}  // namespace zintrel::window_host::win32
