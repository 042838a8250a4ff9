// The outcome of moving items to the Recycle Bin, one at a time: what moved, how much it held,
// and how many items were missing or would not move. The cleanup targets report it, and so does
// any other deletion that goes through the Recycle Bin.
#pragma once

#include <cstdint>
#include <filesystem>

#include "common/json_read.h"
#include "common/json_write.h"

namespace zintrel {

// The hand-over file of an elevated cleanup run, in the per-user data folder.
inline constexpr char kCleanupResultFileName[] = "last_cleanup_result.json";

struct CleanupResult {
  std::uint64_t freed_bytes = 0;    // summed sizes of the items moved
  std::uint32_t deleted_count = 0;  // items moved
  std::uint32_t skipped_count = 0;  // items missing or not moved
  friend bool operator==(const CleanupResult&, const CleanupResult&) = default;
};

// {freed_bytes, deleted_count, skipped_count}, in this order.
Json serialize_cleanup_result(const CleanupResult& result);
// The three keys in any order, each exactly once; other keys are ignored.
JsonResult<CleanupResult> deserialize_cleanup_result(const JsonValue& value);

// Moves `path` to the Recycle Bin and counts it: moved, with `size` (measured before the move),
// or skipped. One item that does not move never stops the caller.
void recycle_and_count(const std::filesystem::path& path, std::uint64_t size,
                       CleanupResult& result);

}  // namespace zintrel
