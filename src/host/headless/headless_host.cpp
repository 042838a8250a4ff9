// A host without windows, for builds that have no window host yet: it runs the setup hook and,
// as there is no window to keep it alive, ends the event loop at once.
#include <vector>

#include "host/headless/headless_host.h"
#include "host/registering_builder.h"
#include "platform/process.h"

namespace zintrel::host {
namespace {

class HeadlessApp final : public AppHandle {
 public:
  HeadlessApp(AppContext context, ManagedStates states)
      : context_(std::move(context)),
        states_(std::move(states)),
        resolver_(make_path_resolver(context_.identifier)) {}

  const PathResolver& path() const override { return *resolver_; }
  ManagedStates& states() override { return states_; }
  const AppContext& context() const override { return context_; }
  // No window listens.
  void emit(std::string_view, std::string) override {}
  // Nothing to take down first.
  void exit(int code) override { platform::exit_process_now(code); }

 private:
  AppContext context_;
  ManagedStates states_;
  std::unique_ptr<PathResolver> resolver_;
};

class HeadlessBuilder final : public RegisteringBuilder {
 public:
  Result<int> run(AppContext context) override {
    return run_headless(std::move(context), std::move(states_), setup_);
  }
};

}  // namespace

Result<int> run_headless(AppContext context, ManagedStates states, const SetupHook& setup) {
  HeadlessApp app(std::move(context), std::move(states));
  if (setup) {
    if (auto set_up = setup(app); !set_up.ok()) return Fail(set_up.error());
  }
  return 0;
}

std::unique_ptr<AppBuilder> create_headless_app_builder() {
  return std::make_unique<HeadlessBuilder>();
}

}  // namespace zintrel::host
