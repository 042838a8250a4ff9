#include "window_host/win32/win32_app.h"

#include <objbase.h>

#include <utility>

#include "commands/async_runtime.h"
#include "platform/error_messages.h"
#include "platform/process.h"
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
    : DesktopApp(std::move(context), std::move(states), std::move(window_handler),
                 std::string(kAppOrigin)),
      web_view_loading_(std::move(web_view)) {}

Win32App::~Win32App() {
  close_everything();
  windows_.clear();
  channel_.reset();
  environment_.reset();
  loop_.reset();
  if (com_joined_) ::CoUninitialize();
}

void Win32App::close_everything() {
  tray_.reset();
  for (auto& [label, window] : windows_) {
    window.web_view.reset();
    window.native->destroy();
  }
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
  register_save_dialog([loop = loop_.get()] { return loop->is_current(); });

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
    callbacks.on_failed = [this, label = config.label](const std::string& error) {
      fail_web_view(label, error);
    };
    open.web_view =
        WebViewHost::create(*environment_, window->handle(), std::move(options), callbacks);
    WebViewHost* view = open.web_view.get();
    window->set_content(WindowContent{[view](const RECT& bounds) { view->set_bounds(bounds); },
                                      [view] { view->focus(); }, [view] { view->parent_moved(); }});
  }
  windows_.add(config.label, std::move(open));
  window->open();
  return window;
}

void Win32App::send_to_page(std::string_view label, const std::string& text) {
  OpenWindow* window = windows_.find_open(label);
  if (window && window->web_view) window->web_view->post_message(text);
}

void Win32App::send_event(const std::optional<std::string>& label, const std::string& message) {
  if (label) return send_to_page(*label, message);
  for (auto& [name, window] : windows_) {
    if (!window.closed() && window.web_view) window.web_view->post_message(message);
  }
}

void Win32App::run_on_loop(const std::function<void()>& work) {
  (void)loop_->run<bool>([&] {
    work();
    return true;
  });
}

void Win32App::post_to_loop(std::function<void()> work) { loop_->post(std::move(work)); }

DesktopApp::OpenWindowRef Win32App::open_window_ref(std::string_view label) {
  NativeWindow* window = window_named(label);
  return {window, window};
}

NativeWindow* Win32App::window_named(std::string_view label) {
  OpenWindow* window = windows_.find_open(label);
  return window ? window->native.get() : nullptr;
}

HWND Win32App::native_handle(std::string_view label) {
  NativeWindow* window = window_named(label);
  return window ? window->handle() : nullptr;
}

Result<host::Window*> Win32App::create_window(const host::WindowConfig& config) {
  if (!loop_) return Fail("the application is not running");
  return loop_->run<Result<host::Window*>>([&]() -> Result<host::Window*> {
    auto room = windows_.make_room(config.label);
    if (!room.ok()) return Fail(room.error());
    if (*room) {
      // A closed one whose release is still queued: released once the system has finished with
      // it, as it would have been.
      loop_->post([closed = std::make_shared<OpenWindow>(std::move(**room))] {});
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
  if (loop_) {
    loop_->run<bool>([&] {
      close_everything();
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

void Win32App::on_window_event(NativeWindow& window, host::WindowEvent& event) {
  handle_window_event(window, event);
}

void Win32App::on_window_destroyed(NativeWindow& window) {
  // Released once the system has finished with the window's messages, unless a new window has
  // taken the label meanwhile.
  loop_->post([this, label = window.label(), gone = &window] {
    const bool ends = windows_.release(
        label, [gone](const OpenWindow& open) { return open.native.get() == gone; });
    if (!ends) return;
    close_everything();
    ::PostQuitMessage(exit_code_);
  });
}

void Win32App::fail_web_view(const std::string& label, const std::string& detail) {
  if (label != kMainWindowLabel) {
    // That window closes alone, and opening it again tries anew; only the main window's page
    // failing, or the browser process ending (which every web view reports), ends the program.
    if (OpenWindow* window = windows_.find_open(label)) {
      window->web_view.reset();
      (void)window->native->close();
    }
    return;
  }
  if (failure_) return;
  failure_ = WebViewFailure{WebViewProblem::runtime_failed, detail};
  // Told after the web view's handler has returned: a modal loop inside it would hang the web
  // view.
  loop_->post([this] {
    show_missing_runtime(shown_name(context_), *failure_);
    close_everything();
    ::PostQuitMessage(exit_code_);
  });
}

}  // namespace zintrel::window_host::win32
