#include "window_host/win32/web_view_host.h"

#include <optional>
#include <utility>
#include <vector>

#include "window_host/bridge/page_message.h"
#include "window_host/win32/com_callback.h"
#include "window_host/win32/resource_serving.h"
#include "window_host/win32/system_text.h"
#include "window_host/win32/web_view_text.h"
#include "window_host/win32/wide_text.h"

namespace zintrel::window_host::win32 {
namespace {

// The web view's windows, the browser process's, go beneath the parent's own children: those lie
// over the page where the parent answers the pointer itself (its top edge).
void lower_web_view_windows(HWND parent) {
  if (!parent) return;
  const DWORD own = ::GetCurrentProcessId();
  std::vector<HWND> foreign;
  for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(child, &process);
    if (process != own) foreign.push_back(child);
  }
  for (HWND child : foreign) {
    // Not waiting for the other process to answer.
    ::SetWindowPos(child, HWND_BOTTOM, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
  }
}

}  // namespace

struct WebViewHost::State {
  void start(WebViewEnvironment& environment) {
    std::weak_ptr<State> weak = self;
    environment.when_ready(
        [weak](ICoreWebView2Environment& ready) {
          if (auto state = weak.lock()) state->create_controller(ready);
        },
        [weak](const std::string& error) {
          if (auto state = weak.lock()) state->fail(error);
        });
  }

  void create_controller(ICoreWebView2Environment& ready) {
    environment_object = ComPtr(&ready);
    std::weak_ptr<State> weak = self;
    auto completed = make_callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
        [weak](HRESULT result, ICoreWebView2Controller* made) -> HRESULT {
          auto state = weak.lock();
          if (!state) {
            // The window went away while its web view was on its way.
            if (made) (void)made->Close();
            return S_OK;
          }
          if (FAILED(result) || made == nullptr) {
            state->fail(state->cannot_create(FAILED(result) ? result : E_POINTER));
            return S_OK;
          }
          if (auto set_up = state->arrive(*made); !set_up.ok()) {
            state->close();
            state->fail(set_up.error());
          }
          return S_OK;
        });
    if (HRESULT started = ready.CreateCoreWebView2Controller(parent, completed.get());
        FAILED(started)) {
      fail(cannot_create(started));
    }
  }

  std::string cannot_create(HRESULT result) const {
    return "could not create the web view of the window " + options.label + ": " +
           hresult_text(result);
  }

  Status arrive(ICoreWebView2Controller& made) {
    controller = ComPtr(&made);
    if (HRESULT got = made.get_CoreWebView2(view.receive()); FAILED(got) || !view) {
      return Fail(cannot_create(FAILED(got) ? got : E_POINTER));
    }
    ComPtr<ICoreWebView2Settings> settings;
    if (HRESULT got = view->get_Settings(settings.receive()); FAILED(got) || !settings) {
      return Fail(cannot_create(FAILED(got) ? got : E_POINTER));
    }
    if (auto applied = apply_web_view_settings(*settings.get(), options.settings); !applied.ok()) {
      return applied;
    }
    if (options.transparent) {
      auto second = controller.query<ICoreWebView2Controller2>(IID_ICoreWebView2Controller2);
      const COREWEBVIEW2_COLOR clear{0, 0, 0, 0};
      HRESULT put = second ? second->put_DefaultBackgroundColor(clear) : E_NOINTERFACE;
      if (FAILED(put)) return Fail(cannot_create(put));
    }
    if (auto added = add_handlers(); !added.ok()) return added;
    auto served = ResourceServing::attach(*view.get(), *environment_object.get(), serving, post);
    if (!served.ok()) return Fail(served.error());
    resources = std::move(*served);

    RECT area = bounds.value_or(RECT{});
    if (!bounds) ::GetClientRect(parent, &area);
    (void)controller->put_Bounds(area);
    (void)controller->put_IsVisible(TRUE);
    lower_web_view_windows(parent);
    const std::wstring page = shown_text(app_page_uri(options.url, kAppOrigin));
    if (HRESULT navigated = view->Navigate(page.c_str()); FAILED(navigated)) {
      return Fail(cannot_create(navigated));
    }
    if (focus_wanted) {
      focus_wanted = false;
      (void)controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
    }
    return Ok();
  }

  Status add_handlers() {
    std::weak_ptr<State> weak = self;
    // The page learns its window's label before any of its scripts run; the host itself never
    // takes the page's word for it.
    const std::wstring label_script = shown_text(window_label_script(options.label));
    auto script_added =
        make_callback<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
            IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
            [](HRESULT, LPCWSTR) -> HRESULT { return S_OK; });
    HRESULT added =
        view->AddScriptToExecuteOnDocumentCreated(label_script.c_str(), script_added.get());
    EventRegistrationToken token{};
    if (SUCCEEDED(added)) {
      added = view->add_WebMessageReceived(
          make_callback<ICoreWebView2WebMessageReceivedEventHandler>(
              IID_ICoreWebView2WebMessageReceivedEventHandler,
              [weak](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) -> HRESULT {
                if (auto state = weak.lock(); state && args) state->take_message(*args);
                return S_OK;
              })
              .get(),
          &token);
    }
    if (SUCCEEDED(added)) {
      added = view->add_NavigationStarting(
          make_callback<ICoreWebView2NavigationStartingEventHandler>(
              IID_ICoreWebView2NavigationStartingEventHandler,
              [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) -> HRESULT {
                // The window shows the application's own pages and nothing else; links leave
                // through the opener, to the user's browser.
                LPWSTR uri = nullptr;
                if (args && SUCCEEDED(args->get_Uri(&uri)) &&
                    caller_origin_of(take_co_string(uri), kAppOrigin) ==
                        config::CallerOrigin::local) {
                  return S_OK;
                }
                return args ? args->put_Cancel(TRUE) : S_OK;
              })
              .get(),
          &token);
    }
    if (SUCCEEDED(added)) {
      added = view->add_NewWindowRequested(
          make_callback<ICoreWebView2NewWindowRequestedEventHandler>(
              IID_ICoreWebView2NewWindowRequestedEventHandler,
              [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) -> HRESULT {
                // Handled without a new web view: no window opens, window.open gives null.
                return args ? args->put_Handled(TRUE) : S_OK;
              })
              .get(),
          &token);
    }
    if (SUCCEEDED(added)) {
      added = view->add_ProcessFailed(
          make_callback<ICoreWebView2ProcessFailedEventHandler>(
              IID_ICoreWebView2ProcessFailedEventHandler,
              [weak](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) -> HRESULT {
                if (auto state = weak.lock(); state && args) state->process_failed(*args);
                return S_OK;
              })
              .get(),
          &token);
    }
    if (FAILED(added)) return Fail(cannot_create(added));
    return Ok();
  }

  void take_message(ICoreWebView2WebMessageReceivedEventArgs& args) {
    LPWSTR text = nullptr;
    // Only text is read: the web view's own conversion of other values to JSON would round
    // integers beyond 2^53.
    if (FAILED(args.TryGetWebMessageAsString(&text))) return;
    std::string message = take_co_string(text);
    LPWSTR source = nullptr;
    std::string source_uri = SUCCEEDED(args.get_Source(&source)) ? take_co_string(source) : "";
    // The call may wait for a dialog, whose loop cannot run inside this handler.
    post([weak = self, source_uri = std::move(source_uri), message = std::move(message)] {
      auto state = weak.lock();
      if (state && state->callbacks.on_message) state->callbacks.on_message(source_uri, message);
    });
  }

  void process_failed(ICoreWebView2ProcessFailedEventArgs& args) {
    COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
    if (FAILED(args.get_ProcessFailedKind(&kind))) return;
    switch (kind) {
      case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
      case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE:
        // The page is gone or stuck; a new page process shows it again.
        if (view) (void)view->Reload();
        break;
      case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED:
        // Every web view of the environment went with it.
        close();
        fail("the web view of the window " + options.label + " ended: its browser process exited");
        break;
      default:
        // Frames, the GPU and utility processes are started again by the web view itself.
        break;
    }
  }

  // Reported from the loop, never from inside the web view's handler or the caller's create.
  void fail(std::string error) {
    post([weak = self, error = std::move(error)] {
      auto state = weak.lock();
      if (state && state->callbacks.on_failed) state->callbacks.on_failed(error);
    });
  }

  void close() {
    resources.reset();
    if (controller) (void)controller->Close();
    view.reset();
    controller.reset();
  }

  HWND parent = nullptr;
  WebViewOptions options;
  WebViewCallbacks callbacks;
  FrontEndServing serving;
  PostToLoop post;
  std::weak_ptr<State> self;
  ComPtr<ICoreWebView2Environment> environment_object;
  ComPtr<ICoreWebView2Controller> controller;
  ComPtr<ICoreWebView2> view;
  std::unique_ptr<ResourceServing> resources;
  std::optional<RECT> bounds;
  bool focus_wanted = false;
};

WebViewHost::WebViewHost(std::shared_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<WebViewHost> WebViewHost::create(WebViewEnvironment& environment, HWND parent,
                                                 WebViewOptions options,
                                                 WebViewCallbacks callbacks) {
  auto state = std::make_shared<State>();
  state->parent = parent;
  state->options = std::move(options);
  state->callbacks = std::move(callbacks);
  state->serving = environment.serving();
  state->post = environment.post();
  state->self = state;
  std::unique_ptr<WebViewHost> host(new WebViewHost(state));
  state->start(environment);
  return host;
}

WebViewHost::~WebViewHost() { state_->close(); }

void WebViewHost::post_message(const std::string& text) {
  if (!state_->view) return;
  const std::wstring wide = shown_text(text);
  (void)state_->view->PostWebMessageAsString(wide.c_str());
}

void WebViewHost::set_bounds(const RECT& bounds) {
  state_->bounds = bounds;
  if (state_->controller) (void)state_->controller->put_Bounds(bounds);
}

void WebViewHost::parent_moved() {
  if (state_->controller) (void)state_->controller->NotifyParentWindowPositionChanged();
}

void WebViewHost::focus() {
  if (state_->controller) {
    (void)state_->controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  } else {
    state_->focus_wanted = true;
  }
}

bool WebViewHost::ready() const { return static_cast<bool>(state_->view); }

}  // namespace zintrel::window_host::win32
