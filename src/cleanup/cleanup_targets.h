// The cleanup targets: the fixed catalogue of folders whose direct entries the user can move to
// the Recycle Bin in one step.
#pragma once

#include <span>
#include <string_view>

#include "common/json_write.h"

namespace zintrel {

// One row of the catalogue, as the front end lists it.
struct CleanupTarget {
  std::string_view id;  // the key of every cleanup command, compared byte for byte
  std::string_view name;
  std::string_view description;
  bool requires_admin = false;
};

// The two targets, in this order: the user's temporary files (`temp_cleanup`) and the Windows
// Update download cache (`winupdate_cache_cleanup`, which needs administrator rights).
std::span<const CleanupTarget> cleanup_targets();

// The JSON row: exactly id, name, description, requires_admin, in this order.
Json serialize_cleanup_target(const CleanupTarget& target);

}  // namespace zintrel
