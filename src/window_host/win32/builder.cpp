#include "window_host/win32/builder.h"

#include <algorithm>
#include <utility>

#include "host/registering_builder.h"
#include "updater/curl_transport.h"
#include "updater/updater.h"
#include "window_host/win32/win32_app.h"

namespace zintrel::window_host::win32 {
namespace {

// Every call goes through the bridge, which hands application commands to the dispatcher; the
// registered invoke handler is that same dispatcher.
class Win32Builder final : public host::RegisteringBuilder {
 public:
  explicit Win32Builder(WebViewLoading web_view) : web_view_(std::move(web_view)) {}

  Result<int> run(host::AppContext context) override {
    if (std::find(plugins_.begin(), plugins_.end(), host::Plugin::updater) != plugins_.end()) {
      states_.manage(std::make_shared<updater::Updater>(
          updater::UpdaterOptions{context.updater, context.version},
          updater::make_curl_transport({"zintrel/" + context.version, std::nullopt})));
    }
    Win32App app(std::move(context), std::move(states_), std::move(window_handler_),
                 std::move(web_view_));
    return app.run(setup_);
  }

 private:
  WebViewLoading web_view_;
};

}  // namespace

std::unique_ptr<host::AppBuilder> create_win32_app_builder(WebViewLoading web_view) {
  return std::make_unique<Win32Builder>(std::move(web_view));
}

std::unique_ptr<host::AppBuilder> create_win32_app_builder() {
  return create_win32_app_builder(web_view_beside_program());
}

}  // namespace zintrel::window_host::win32
