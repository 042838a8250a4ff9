// A host without windows, for builds that have no window host yet: it runs the setup hook and,
// as there is no window to keep it alive, ends the event loop at once.
#include <vector>

#include "host/app_host.h"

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

 private:
  AppContext context_;
  ManagedStates states_;
  std::unique_ptr<PathResolver> resolver_;
};

class HeadlessBuilder final : public AppBuilder {
 public:
  void add_plugin(Plugin plugin) override { plugins_.push_back(plugin); }
  ManagedStates& states() override { return states_; }
  void on_window_event(WindowEventHandler handler) override { window_handler_ = std::move(handler); }
  void setup(SetupHook hook) override { setup_ = std::move(hook); }
  void invoke_handler(InvokeHandler handler) override { invoke_ = std::move(handler); }

  Result<int> run(AppContext context) override {
    HeadlessApp app(std::move(context), std::move(states_));
    if (setup_) {
      if (auto set_up = setup_(app); !set_up.ok()) return Fail(set_up.error());
    }
    return 0;
  }

 private:
  std::vector<Plugin> plugins_;
  ManagedStates states_;
  WindowEventHandler window_handler_;
  SetupHook setup_;
  InvokeHandler invoke_;
};

}  // namespace

std::unique_ptr<AppBuilder> create_app_builder() { return std::make_unique<HeadlessBuilder>(); }

}  // namespace zintrel::host
