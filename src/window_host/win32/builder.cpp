#include "window_host/win32/builder.h"

#include <utility>

#include "host/headless/headless_host.h"
#include "host/registering_builder.h"

namespace zintrel::window_host::win32 {
namespace {

// Runs headless until the windows are there.
class Win32AppBuilder final : public host::RegisteringBuilder {
public:
  Result<int> run(host::AppContext context) override {
    return host::run_headless(std::move(context), std::move(states_), setup_);
  }
};

} // namespace

std::unique_ptr<host::AppBuilder> create_win32_app_builder() {
  return std::make_unique<Win32AppBuilder>();
}

} // namespace zintrel::window_host::win32
