// The web browsers the cleanup tools know, and whether one of them runs. The table's order is
// the order of every browser list the program returns.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace zintrel {

struct BrowserInfo {
  std::string_view id;          // the key of every browser command ("chrome")
  std::string_view name;        // shown to the user ("Google Chrome")
  std::string_view executable;  // the image name looked for among the processes ("chrome.exe")
};

// chrome, edge, brave, vivaldi, opera, opera_gx, firefox, in this order. Opera and Opera GX
// share their executable, so both run while either does.
std::span<const BrowserInfo> known_browsers();

// The row whose id equals `id` byte for byte, or nullopt.
std::optional<BrowserInfo> find_browser(std::string_view id);

// Whether a process with the image name `executable` runs now: a name of the same length in
// bytes that equals it with only A to Z folded to a to z ("CHROME.EXE" counts, "chrome.exe.old"
// does not). Takes a fresh snapshot of the processes at every call.
bool is_process_running(std::string_view executable);

}  // namespace zintrel
