/*
 * Matches an operation name against each known one in turn, acts through the host's controls and
 * answers JSON text. Only set_size reads arguments, and only it and start_dragging can fail once
 * the name has matched. An unmatched name reaches the final failure without touching the window.
 */
#include "host/window_operations.h"

namespace zintrel::host {
namespace {

constexpr const char* kNull = "null";

// Asks the window's current state first, then maximises or restores it.
void toggle_maximize(WindowControls& window) {
  if (window.is_maximized()) {
    window.unmaximize();
  } else {
    window.maximize();
  }
}

// A size member in logical pixels: a positive, finite number.
Result<double> size_member(const JsonValue& args, std::string_view key) {
  if (args.kind() == JsonKind::object) {
    for (const auto& member : args.members()) {
      if (member.key != key) continue;
      const JsonValue& v = member.value;
      // -1 stands for any other kind of value, such as a string, so that value is rejected as not
      // positive.
      double value = -1;
      if (v.kind() == JsonKind::unsigned_integer) value = static_cast<double>(v.as_unsigned());
      if (v.kind() == JsonKind::floating) value = v.as_double();
      // Open range (0, 1e6): NaN fails both comparisons, and the first member with the key decides
      // even when a later one would be valid.
      if (value > 0 && value < 1e6) return value;
      return Fail("invalid args `" + std::string(key) +
                  "` for command `set_size`: expected a positive number");
    }
  }
  // Args that are not an object end here too.
  return Fail("invalid args `" + std::string(key) + "` for command `set_size`: missing");
}

}  // namespace

Result<std::string> run_window_operation(WindowControls& window, std::string_view operation,
                                         const JsonValue& args) {
  if (operation == "is_maximized") return std::string(window.is_maximized() ? "true" : "false");
  if (operation == "minimize") {
    window.minimize();
    return std::string(kNull);
  }
  if (operation == "toggle_maximize") {
    toggle_maximize(window);
    return std::string(kNull);
  }
  if (operation == "internal_toggle_maximize") {
    // The drag region's double press: only for a window the user may maximise.
    if (window.can_maximize()) toggle_maximize(window);
    return std::string(kNull);
  }
  if (operation == "close") {
    window.request_close();
    return std::string(kNull);
  }
  if (operation == "start_dragging") {
    if (auto dragged = window.start_dragging(); !dragged.ok()) return Fail(dragged.error());
    return std::string(kNull);
  }
  if (operation == "set_size") {
    // Width is checked first, so when both are bad only width's error is given, and the window is
    // never resized.
    auto width = size_member(args, "width");
    if (!width.ok()) return Fail(width.error());
    auto height = size_member(args, "height");
    if (!height.ok()) return Fail(height.error());
    if (auto sized = window.set_size(*width, *height); !sized.ok()) return Fail(sized.error());
    return std::string(kNull);
  }
  return Fail("the window operation " + std::string(operation) + " is not available in this host");
}

}  // namespace zintrel::host
