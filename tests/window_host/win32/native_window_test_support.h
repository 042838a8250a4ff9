// What the native-window suites share: an owner that keeps the windows as the application does
// and records what they report.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/fake_app.h"
#include "window_host/win32/native_window.h"

namespace zintrel::window_host::win32 {

// Owns the windows as the application does; hides a window instead of closing it while
// `hide_on_close` is set, as background mode does.
class TestWindowOwner final : public NativeWindowOwner {
 public:
  host::AppHandle& owner_app() override { return app; }
  NativeWindow* window_named(std::string_view label) override {
    const auto it = windows.find(label);
    return it == windows.end() || it->second->closed() ? nullptr : it->second.get();
  }
  void on_window_event(NativeWindow& window, host::WindowEvent& event) override {
    events.push_back(event);
    if (event.kind == host::WindowEventKind::close_requested && hide_on_close) {
      if (window.hide().ok()) event.prevent_close = true;
    }
  }
  void on_window_destroyed(NativeWindow& window) override { destroyed.push_back(window.label()); }

  std::size_t count(host::WindowEventKind kind) const {
    std::size_t found = 0;
    for (const auto& event : events) found += event.kind == kind ? 1 : 0;
    return found;
  }
  // The latest event of the kind, or null.
  const host::WindowEvent* last(host::WindowEventKind kind) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
      if (it->kind == kind) return &*it;
    }
    return nullptr;
  }

  zintrel::testing::FakeApp app{std::nullopt};
  std::map<std::string, std::unique_ptr<NativeWindow>, std::less<>> windows;
  std::vector<host::WindowEvent> events;
  std::vector<std::string> destroyed;
  bool hide_on_close = false;
};

}  // namespace zintrel::window_host::win32
