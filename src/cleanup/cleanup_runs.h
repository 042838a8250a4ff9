// Previewing and emptying the cleanup targets. Every entry goes to the Recycle Bin, one path at a
// time; nothing is deleted for good. The Windows Update cache needs administrator rights: while
// the program has none, its runs happen in an elevated instance, which hands the result back
// through `last_cleanup_result.json` in the per-user data folder. Every other run happens here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cleanup/cleanup_result.h"
#include "common/json_write.h"
#include "common/result.h"
#include "elevation/elevated_action.h"
#include "elevation/elevation_access.h"
#include "host/app_handle.h"

namespace zintrel {

// One direct entry of a target's folder.
struct PreviewItem {
  std::string name;     // the file name alone; invalid units of it replaced by U+FFFD
  bool is_dir = false;  // a folder that is not a symbolic link or junction
  std::uint64_t bytes = 0;
  friend bool operator==(const PreviewItem&, const PreviewItem&) = default;
};

// What a target's folder holds, largest first.
struct CleanupPreview {
  std::vector<PreviewItem> items;  // at most kPreviewItemLimit
  std::uint64_t total_bytes = 0;   // over all entries, also those cut from `items`
  std::uint32_t item_count = 0;    // all entries, also those cut from `items`
  bool truncated = false;          // entries were cut from `items`
  bool accessible = true;          // false: the folder could not be listed
};

inline constexpr std::size_t kPreviewItemLimit = 500;

// {items: [{name, is_dir, bytes}], total_bytes, item_count, truncated, accessible}.
Json serialize_cleanup_preview(const CleanupPreview& preview);

// The entries of the target's folder with their sizes: sorted by size, largest first, entries of
// equal size in the listing's order, cut to the kPreviewItemLimit largest. A folder that cannot be
// listed gives the empty preview with `accessible` false; never asks for rights. Fails only for
// an id outside the catalogue: "unknown cleanup action: " and the id.
[[nodiscard]] Result<CleanupPreview> preview_cleanup(std::string_view id);

// Refuses, with "invalid item name", a name that could reach outside the target's folder or
// confuse the selection payload: the empty name, "." and "..", a name holding "/", a backslash,
// "|" or ":", and a name holding a control character (below U+0020, or U+007F to U+009F).
[[nodiscard]] Status validate_item_name(std::string_view name);

// Moves every direct entry of the target's folder to the Recycle Bin, each measured before it
// moves. A folder that cannot be listed gives zeros. Fails only for an id outside the catalogue.
[[nodiscard]] Result<CleanupResult> run_cleanup_target(std::string_view id);

// Moves the named entries of the target's folder, in the given order. Every name is checked
// first: the first one validate_item_name refuses fails the call and nothing moves. A name whose
// entry does not exist counts as skipped; a name given twice is handled twice.
[[nodiscard]] Result<CleanupResult> run_cleanup_target_selected(
    std::string_view id, const std::vector<std::string>& names);

// The selected entries of one target, as the elevated instance receives them.
struct CleanupSelection {
  std::string id;
  std::vector<std::string> names;
  friend bool operator==(const CleanupSelection&, const CleanupSelection&) = default;
};

// The id and each name, joined by "|"; the id alone when there are no names.
std::string build_cleanup_selection(const CleanupSelection& selection);
// Splits at every "|", keeping empty fields: the first is the id ("invalid cleanup payload"
// when empty), every further one a name through validate_item_name.
[[nodiscard]] Result<CleanupSelection> parse_cleanup_selection(std::string_view payload);

// The commands' bodies. For `winupdate_cache_cleanup` while not elevated: one elevated instance
// (`--elevated-cleanup` with the id, or `--elevated-cleanup-sel` with the selection payload once
// every name passed validate_item_name), whose result file is read, deleted and parsed; the data
// folder's error, the launcher's text, the read error or the JSON reader's text is the answer
// when that fails, and this process audits nothing. Otherwise the run happens here and appends
// one "cleanup" entry with the id as target: for a whole run the error as its detail, for a
// selected run "<number of names> selected items" whatever the outcome. Runs of this process
// that hand their results over take turns on the file, so that each reads its own.
[[nodiscard]] Result<CleanupResult> run_cleanup(host::AppHandle& app, std::string_view id,
                                                const ElevationAccess& elevation = {});
[[nodiscard]] Result<CleanupResult> run_cleanup_selected(host::AppHandle& app, std::string_view id,
                                                         const std::vector<std::string>& names,
                                                         const ElevationAccess& elevation = {});

// The elevated instance's rows. `--elevated-cleanup`: the payload is the id; the instance's
// table appends the "cleanup" entry after the run. `--elevated-cleanup-sel`: the payload is
// parsed first (a refused payload ends the run with no entry), then the run appends its own
// entry as in this process. Both write the result over `last_cleanup_result.json` in the
// instance's data folder on success, never through a link planted there.
ElevatedOperation cleanup_row();
ElevatedOperation cleanup_selected_row();

}  // namespace zintrel
