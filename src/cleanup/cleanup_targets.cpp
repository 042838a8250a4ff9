#include "cleanup/cleanup_targets.h"

#include <array>

namespace zintrel {
namespace {

constexpr std::array<CleanupTarget, 2> kCleanupTargets{{
    {"temp_cleanup", "Clean temporary files",
     "Moves the contents of %TEMP% to the Recycle Bin: you can restore it at any time, nothing "
     "is deleted permanently.",
     false},
    {"winupdate_cache_cleanup", "Clear Windows Update cache",
     "Moves already-installed Windows Update packages to the Recycle Bin (requires "
     "administrator rights).",
     true},
}};

}  // namespace

std::span<const CleanupTarget> cleanup_targets() { return kCleanupTargets; }

Json serialize_cleanup_target(const CleanupTarget& target) {
  Json row = Json::object();
  row["id"] = target.id;
  row["name"] = target.name;
  row["description"] = target.description;
  row["requires_admin"] = target.requires_admin;
  return row;
}

}  // namespace zintrel
