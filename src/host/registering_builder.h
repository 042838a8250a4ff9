// The part every host's builder shares: it keeps what start-up registers until `run` hands it
// to the running application.
#pragma once

#include <utility>
#include <vector>

#include "host/app_builder.h"
#include "host/managed_states.h"

namespace zintrel::host {

class RegisteringBuilder : public AppBuilder {
 public:
  void add_plugin(Plugin plugin) override { plugins_.push_back(plugin); }
  ManagedStates& states() override { return states_; }
  void on_window_event(WindowEventHandler handler) override {
    window_handler_ = std::move(handler);
  }
  void setup(SetupHook hook) override { setup_ = std::move(hook); }
  void invoke_handler(InvokeHandler handler) override { invoke_ = std::move(handler); }

 protected:
  std::vector<Plugin> plugins_;
  ManagedStates states_;
  WindowEventHandler window_handler_;
  SetupHook setup_;
  InvokeHandler invoke_;
};

}  // namespace zintrel::host
