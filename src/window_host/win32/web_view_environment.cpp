#include "window_host/win32/web_view_environment.h"

#include <optional>
#include <utility>
#include <vector>

#include "platform/environment.h"
#include "window_host/win32/com_callback.h"
#include "window_host/win32/system_text.h"
#include "window_host/win32/web_view_text.h"

namespace zintrel::window_host::win32 {

struct WebViewEnvironment::State {
  struct Waiter {
    std::function<void(ICoreWebView2Environment&)> ready;
    std::function<void(const std::string&)> failed;
  };

  void arrive(HRESULT result, ICoreWebView2Environment* made) {
    if (SUCCEEDED(result) && made != nullptr) {
      environment = ComPtr<ICoreWebView2Environment>(made);
    } else {
      failure = "could not create the WebView2 environment: " +
                hresult_text(FAILED(result) ? result : E_POINTER);
    }
    // A waiter may add waiters of its own; those run at once, as the outcome is known.
    std::vector<Waiter> waiting = std::exchange(waiters, {});
    for (Waiter& waiter : waiting) settle(waiter);
  }

  void settle(Waiter& waiter) {
    if (environment) {
      waiter.ready(*environment.get());
    } else if (waiter.failed) {
      waiter.failed(*failure);
    }
  }

  ComPtr<ICoreWebView2Environment> environment;
  std::optional<std::string> failure;
  std::vector<Waiter> waiters;
};

Result<std::filesystem::path> web_view_user_data_folder(std::string_view identifier) {
  auto local = platform::local_app_data_folder();
  if (!local.ok()) {
    return Fail("could not resolve the local app data folder: " + local.error().text());
  }
  return *local / std::filesystem::path(std::u8string(identifier.begin(), identifier.end())) /
         "webview";
}

WebViewEnvironment::WebViewEnvironment(const WebViewEntryPoints& loader,
                                       const std::filesystem::path& user_data_folder,
                                       FrontEndServing serving, PostToLoop post)
    : state_(std::make_shared<State>()), serving_(std::move(serving)), post_(std::move(post)) {
  std::weak_ptr<State> weak = state_;
  auto completed = make_callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
      [weak](HRESULT result, ICoreWebView2Environment* made) -> HRESULT {
        if (auto state = weak.lock()) state->arrive(result, made);
        return S_OK;
      });
  const HRESULT started =
      loader.create_environment(nullptr, user_data_folder.c_str(), nullptr, completed.get());
  if (FAILED(started) && !state_->environment && !state_->failure) {
    state_->arrive(started, nullptr);
  }
}

WebViewEnvironment::~WebViewEnvironment() = default;

void WebViewEnvironment::when_ready(std::function<void(ICoreWebView2Environment&)> ready,
                                    std::function<void(const std::string&)> failed) {
  State::Waiter waiter{std::move(ready), std::move(failed)};
  if (state_->environment || state_->failure) {
    state_->settle(waiter);
  } else {
    state_->waiters.push_back(std::move(waiter));
  }
}

}  // namespace zintrel::window_host::win32
