#include "window_host/win32/builder.h"

#include <memory>
#include <utility>

#include "host/registering_builder.h"
#include "window_host/bridge/desktop_app.h"
#include "window_host/win32/win32_app.h"

namespace zintrel::window_host::win32 {
namespace {

// Every call goes through the bridge, which hands application commands to the dispatcher; the
// registered invoke handler is that same dispatcher.
class Win32Builder final : public host::RegisteringBuilder {
 public:
  explicit Win32Builder(WebViewLoading web_view) : web_view_(std::move(web_view)) {}

  Result<int> run(host::AppContext context) override {
    register_updater(plugins_, context, states_);
    return run_to_the_end(
        std::make_unique<Win32App>(std::move(context), std::move(states_),
                                   std::move(window_handler_), std::move(web_view_)),
        [this](Win32App& app) { return app.run(setup_); });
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
