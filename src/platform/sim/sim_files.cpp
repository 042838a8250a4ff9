// The files seam's part that only Windows has: the Recycle Bin, a folder of the simulated PC.
#include <cstdio>

#include "common/utf.h"
#include "platform/error_messages.h"
#include "platform/files.h"
#include "platform/posix/errno_error.h"
#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_recycle_bin.h"

namespace zintrel::platform {
namespace fs = std::filesystem;
namespace {

constexpr std::uint32_t kSharingViolation = 32;

}  // namespace

SysStatus move_to_recycle_bin(const fs::path& path) {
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
