// A stand-in for the running application, for code that takes the host's handle, with windows
// that record what is asked of them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/app_context.h"
#include "host/app_handle.h"
#include "host/managed_states.h"
#include "host/path_resolver.h"

namespace zintrel::testing {

class FakeApp;

// A window the stand-in made. A test sets its failures (each the host's text for that
// operation) and sends it moves; what was asked of it is kept after it closed.
class FakeWindow final : public host::Window {
 public:
  FakeWindow(FakeApp& app, host::WindowConfig config, std::optional<double> scale,
             host::NativeWindowHandle handle = {})
      : app_(app), config_(std::move(config)), scale_(scale), handle_(handle) {}

  struct Size {
    double width;
    double height;
    friend bool operator==(const Size&, const Size&) = default;
  };

  std::string label() const override { return config_.label; }
  host::AppHandle& app() override;
  Result<bool> is_visible() const override { return visible_; }
  Status show() override {
    std::lock_guard lock(mutex_);
    if (show_failure) return Fail(*show_failure);
    ++shows_;
    visible_ = true;
    return Ok();
  }
  Status hide() override {
    visible_ = false;
    return Ok();
  }
  Status unminimize() override { return Ok(); }
  Status set_focus() override { return Ok(); }
  Status set_size(double width, double height) override {
    std::lock_guard lock(mutex_);
    if (resize_failure) return Fail(*resize_failure);
    sizes_.push_back({width, height});
    return Ok();
  }
  Status close() override;
  Status set_ignore_cursor_events(bool ignore) override {
    std::lock_guard lock(mutex_);
    if (click_through_failure) return Fail(*click_through_failure);
    click_through_ = ignore;
    return Ok();
  }
  Result<double> scale_factor() const override {
    if (!scale_) return Fail("no scale factor");
    return *scale_;
  }
  void set_event_handler(host::OwnWindowEventHandler handler) override {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
  }
  host::NativeWindowHandle native_handle() const override { return handle_; }

  // Reports a move to the physical position (x, y), as the host's event loop does.
  void move_to(std::int32_t x, std::int32_t y) {
    host::OwnWindowEventHandler handler;
    {
      std::lock_guard lock(mutex_);
      handler = handler_;
    }
    host::WindowEvent event{host::WindowEventKind::moved};
    event.x = x;
    event.y = y;
    if (handler) handler(event);
  }

  // The configuration it was made from.
  const host::WindowConfig& config() const { return config_; }
  // Sizes asked by set_size, oldest first.
  std::vector<Size> sizes() const {
    std::lock_guard lock(mutex_);
    return sizes_;
  }
  bool click_through() const {
    std::lock_guard lock(mutex_);
    return click_through_;
  }
  int shows() const {
    std::lock_guard lock(mutex_);
    return shows_;
  }
  bool closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
  }

  std::optional<std::string> show_failure;
  std::optional<std::string> resize_failure;
  std::optional<std::string> close_failure;
  std::optional<std::string> click_through_failure;

 private:
  friend class FakeApp;
  FakeApp& app_;
  host::WindowConfig config_;
  std::optional<double> scale_;
  host::NativeWindowHandle handle_;
  mutable std::mutex mutex_;
  std::vector<Size> sizes_;
  host::OwnWindowEventHandler handler_;
  bool visible_ = true;
  bool click_through_ = false;
  bool closed_ = false;
  int shows_ = 0;
};

class FakeApp final : public host::AppHandle, private host::PathResolver {
 public:
  // With no folder, the resolver fails as the host does when Windows reports no known folder.
  explicit FakeApp(std::optional<std::filesystem::path> data_dir)
      : data_dir_(std::move(data_dir)) {}

  const host::PathResolver& path() const override { return *this; }
  host::ManagedStates& states() override { return states_; }
  const host::AppContext& context() const override { return context_; }
  void emit(std::string_view event, std::string payload_json) override {
    std::lock_guard lock(events_mutex_);
    events_.push_back({std::string(event), std::move(payload_json)});
  }
  void emit_to(std::string_view window, std::string_view event, std::string payload_json) override {
    std::lock_guard lock(events_mutex_);
    events_.push_back({std::string(event), std::move(payload_json), std::string(window)});
  }

  struct Event {
    std::string name;
    std::string payload_json;
    // The one window it was sent to; empty for an event to the whole application.
    std::string window;
    friend bool operator==(const Event&, const Event&) = default;
  };
  // The events emitted so far, oldest first.
  std::vector<Event> events() const {
    std::lock_guard lock(events_mutex_);
    return events_;
  }

  host::Window* get_window(std::string_view label) override { return window(label); }
  Result<host::Window*> create_window(const host::WindowConfig& config) override {
    std::lock_guard lock(windows_mutex_);
    if (create_failure) return Fail(*create_failure);
    if (open_.contains(config.label)) return Fail("a window labelled " + config.label + " exists");
    made_.push_back(std::make_unique<FakeWindow>(*this, config, window_scale, window_handle));
    open_.emplace(config.label, made_.back().get());
    return static_cast<host::Window*>(made_.back().get());
  }

  // The open window with this label, or nullptr.
  FakeWindow* window(std::string_view label) {
    std::lock_guard lock(windows_mutex_);
    const auto it = open_.find(label);
    return it == open_.end() ? nullptr : it->second;
  }
  // Every window made so far, closed ones included, oldest first.
  std::vector<FakeWindow*> made_windows() {
    std::lock_guard lock(windows_mutex_);
    std::vector<FakeWindow*> windows;
    for (const auto& made : made_) windows.push_back(made.get());
    return windows;
  }

  // For windows made from now on: their scale factor (none: it cannot be read), their native
  // handle, and the host's text when making one fails.
  std::optional<double> window_scale = 1.0;
  host::NativeWindowHandle window_handle;
  std::optional<std::string> create_failure;

 private:
  friend class FakeWindow;
  Result<std::filesystem::path> app_data_dir() const override {
    if (!data_dir_) return Fail("unknown path");
    return *data_dir_;
  }
  void forget(const FakeWindow& closed) {
    std::lock_guard lock(windows_mutex_);
    const auto it = open_.find(closed.label());
    if (it != open_.end() && it->second == &closed) open_.erase(it);
  }

  std::optional<std::filesystem::path> data_dir_;
  host::ManagedStates states_;
  host::AppContext context_;
  mutable std::mutex events_mutex_;
  std::vector<Event> events_;
  std::mutex windows_mutex_;
  std::vector<std::unique_ptr<FakeWindow>> made_;
  std::map<std::string, FakeWindow*, std::less<>> open_;
};

inline host::AppHandle& FakeWindow::app() { return app_; }

inline Status FakeWindow::close() {
  {
    std::lock_guard lock(mutex_);
    if (close_failure) return Fail(*close_failure);
    closed_ = true;
  }
  app_.forget(*this);
  return Ok();
}

}  // namespace zintrel::testing
