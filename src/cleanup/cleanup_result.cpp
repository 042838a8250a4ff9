/*
 * Converts CleanupResult to and from its JSON hand-over form, and adds each Recycle Bin move into
 * a running result.
 */
#include "cleanup/cleanup_result.h"

#include "common/json.h"
#include "platform/files.h"

namespace zintrel {

Json serialize_cleanup_result(const CleanupResult& result) {
  Json out = Json::object();
  out["freed_bytes"] = result.freed_bytes;
  out["deleted_count"] = result.deleted_count;
  out["skipped_count"] = result.skipped_count;
  return out;
}

// Each field is read in turn, and the first failure is returned as it is. The result is built only
// once all three are present.
JsonResult<CleanupResult> deserialize_cleanup_result(const JsonValue& value) {
  auto reader = JsonObjectReader::open(value, "struct CleanupResult",
                                       {"freed_bytes", "deleted_count", "skipped_count"});
  if (!reader.ok()) return Fail(std::move(reader).error());
  auto freed = reader->required_u64("freed_bytes");
  if (!freed.ok()) return Fail(std::move(freed).error());
  auto deleted = reader->required_u32("deleted_count");
  if (!deleted.ok()) return Fail(std::move(deleted).error());
  auto skipped = reader->required_u32("skipped_count");
  if (!skipped.ok()) return Fail(std::move(skipped).error());
  return CleanupResult{*freed, *deleted, *skipped};
}

// Example: moves of 100 and 50 bytes plus one failed move give freed_bytes 150, deleted_count 2
// and skipped_count 1.
void recycle_and_count(const std::filesystem::path& path, std::uint64_t size,
                       CleanupResult& result) {
  if (platform::move_to_recycle_bin(path).ok()) {
    result.freed_bytes += size;
    ++result.deleted_count;
  } else {
    ++result.skipped_count;
  }
}

}  // namespace zintrel
