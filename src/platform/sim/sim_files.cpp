// The files seam's parts that only Windows has, on the simulated PC.
//
// Windows path texts: drive C: is the PC's root folder and any other drive
// letter the folder drives/<letter> under it. Windows compares names ignoring case, so each
// name of the text is looked up among the folder's entries; the final path keeps the stored case.
#include <cstdio>
#include <string>
#include <vector>

#include "common/unicode_case.h"
#include "common/utf.h"
#include "platform/error_messages.h"
#include "platform/files.h"
#include "platform/nul_text.h"
#include "platform/posix/errno_error.h"
#include "platform/sim/sim_error_codes.h"
#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_recycle_bin.h"

namespace zintrel::platform {
namespace fs = std::filesystem;
namespace {

using sim_error::kFileNotFound;
using sim_error::kInvalidName;
using sim_error::kPathNotFound;
using sim_error::kSharingViolation;

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::vector<std::string> split_at_backslashes(std::string_view text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\\', start);
    pieces.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return pieces;
    start = end + 1;
  }
}

// The entry of `folder` named `name` ignoring case: the one spelled alike when there is one.
std::optional<fs::path> find_ignoring_case(const fs::path& folder, const std::string& name) {
  auto names = list_directory(folder);
  if (!names.ok()) return std::nullopt;
  const std::string wanted = to_lower_full(name);
  std::optional<fs::path> found;
  for (const fs::path& entry : *names) {
    const std::string text = path_to_utf8(entry);
    if (text == name) return folder / entry;
    if (!found && to_lower_full(text) == wanted) found = folder / entry;
  }
  return found;
}

Result<fs::path> canonical_root() {
  auto root = sim::sim_root();
  if (!root.ok()) return root;
  auto real = final_path(*root);
  if (!real.ok()) return Fail(real.error().text());
  return *real;
}

// `path` relative to `base` when it lies inside it (or is it).
std::optional<fs::path> inside(const fs::path& path, const fs::path& base) {
  const fs::path relative = path.lexically_relative(base);
  if (relative.empty() || *relative.begin() == "..") return std::nullopt;
  return relative;
}

std::string windows_text_of(const fs::path& relative_to_root) {
  std::vector<std::string> names;
  for (const fs::path& name : relative_to_root) {
    if (name != ".") names.push_back(path_to_utf8(name));
  }
  std::string drive = "C:";
  std::size_t first = 0;
  if (names.size() >= 2 && names[0] == "drives" && names[1].size() == 1 &&
      is_ascii_letter(names[1][0]) && names[1][0] != 'C' && names[1][0] != 'c') {
    drive = std::string(1, ascii_upper(names[1][0])) + ":";
    first = 2;
  }
  std::string text = drive + "\\";
  for (std::size_t i = first; i < names.size(); ++i) {
    if (i > first) text += '\\';
    text += names[i];
  }
  return text;
}

}  // namespace

SysResult<WindowsPathTarget> resolve_windows_path(std::string_view path) {
  if (holds_nul(path) || !is_valid_utf8(path)) {
    return Fail(windows_error(kInvalidName));
  }
  std::string text(path);
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  if (text.starts_with("\\\\?\\")) text.erase(0, 4);
  // Network paths and relative ones name nothing on the simulated PC.
  if (text.size() < 3 || !is_ascii_letter(text[0]) || text[1] != ':' || text[2] != '\\') {
    return Fail(windows_error(kPathNotFound));
  }
  auto root = canonical_root();
  if (!root.ok()) return Fail(make_system_error(kPathNotFound, root.error()));
  const char letter = ascii_upper(text[0]);
  fs::path base = letter == 'C' ? *root : *root / "drives" / std::string(1, letter);

  // Windows takes "." and ".." out of the text before it opens anything.
  std::vector<std::string> names;
  for (std::string& name : split_at_backslashes(std::string_view(text).substr(3))) {
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    names.push_back(std::move(name));
  }
  fs::path current = base;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::optional<fs::path> next = find_ignoring_case(current, names[i]);
    if (!next) return Fail(windows_error(i + 1 == names.size() ? kFileNotFound : kPathNotFound));
    current = std::move(*next);
  }
  auto real = final_path(current);
  if (!real.ok()) return Fail(std::move(real).error());
  const std::optional<fs::path> relative = inside(*real, *root);
  if (!relative) return Fail(windows_error(kPathNotFound));
  auto info = entry_info(*real, /*follow_links=*/true);
  if (!info.ok()) return Fail(std::move(info).error());
  return WindowsPathTarget{"\\\\?\\" + windows_text_of(*relative), info->is_directory, *real};
}

std::optional<std::string> windows_path_of(const fs::path& path) {
  if (path_holds_nul(path)) return std::nullopt;
  auto root = canonical_root();
  if (!root.ok()) return std::nullopt;
  auto real = final_path(path);
  if (!real.ok()) return std::nullopt;
  const std::optional<fs::path> relative = inside(*real, *root);
  if (!relative) return std::nullopt;
  return windows_text_of(*relative);
}

// The Recycle Bin: a folder of the simulated PC and a record of each move.
SysStatus move_to_recycle_bin(const fs::path& path) {
  if (path_holds_nul(path)) return Fail(nul_refusal());
  auto root = sim::sim_root();
  if (!root.ok()) return Fail(make_system_error(3, root.error()));
  const fs::path bin = sim::recycle_bin_folder(*root);
  if (auto made = platform::create_directories(bin); !made.ok()) return made;
  const std::string key = path_to_utf8(path);
  SysStatus outcome;
  // The state's lock also orders the moves, so each gets its own number.
  const Status recorded = sim::update_state(*root, sim::kRecycleBinState, [&](Json& state) {
    if (!state.is_object()) state = sim::default_recycle_bin_state();
    for (const Json& refused : state.value("refuse", Json::array())) {
      if (refused.is_string() && refused.get<std::string>() == key) {
        outcome = Fail(windows_error(kSharingViolation));
        return Status(Fail("refused"));
      }
    }
    if (auto exists = entry_exists(path); !exists.ok() || !*exists) {
      outcome = exists.ok() ? SysStatus(Fail(windows_error(2))) : SysStatus(Fail(exists.error()));
      return Status(Fail("missing"));
    }
    if (!state["moves"].is_array()) state["moves"] = Json::array();
    const std::string stored =
        std::to_string(state["moves"].size() + 1) + "-" + path_to_utf8(path.filename());
    // A rename: an item on another file system, as one on a drive without a bin, stays put.
    if (std::rename(path.c_str(), (bin / path_from_utf8(stored)).c_str()) != 0) {
      outcome = Fail(errno_error(errno));
      return Status(Fail("not moved"));
    }
    state["moves"].push_back(Json{{"path", key}, {"stored_as", stored}});
    return Ok();
  });
  if (!outcome.ok()) return outcome;
  if (!recorded.ok()) return Fail(make_system_error(31, recorded.error()));
  return {};
}

}  // namespace zintrel::platform
