/*
 * Previews and empties cleanup target folders by moving their entries to the Recycle Bin, either
 * every entry or a chosen list of names. Each name is checked by validate_item_name before any
 * path is built from it, both on the calling side and when the selection payload is parsed. When
 * the target needs rights this process lacks, the run is handed to an elevated instance through
 * one of two job descriptors. One carries the bare id, the other the id and the names joined by
 * '|'.
 */
#include "cleanup/cleanup_runs.h"

#include <algorithm>

#include "audit/audit_log.h"
#include "cleanup/cleanup_targets.h"
#include "cleanup/folder_size.h"
#include "common/utf.h"
#include "handover/elevated_job.h"
#include "platform/files.h"

namespace zintrel {
namespace fs = std::filesystem;
namespace {

constexpr char kAuditAction[] = "cleanup";

// Maps an id to its folder. An id with no target fails, with the id in the message, before
// anything is listed.
Result<fs::path> target_dir(std::string_view id) {
  std::optional<fs::path> folder = cleanup_target_dir(id);
  if (!folder) return Fail("unknown cleanup action: " + std::string(id));
  return std::move(*folder);
}

// The direct entries of a target's folder, or nullopt when it cannot be listed. A folder that
// could not be resolved (empty) or is not absolute counts as such: listing it would list the
// working folder.
std::optional<std::vector<platform::ListedEntry>> target_entries(const fs::path& folder) {
  if (!folder.is_absolute()) return std::nullopt;
  auto entries = platform::list_directory_entries(folder);
  if (!entries.ok()) return std::nullopt;
  return std::move(*entries);
}

// Covers the C0 controls (below space), DEL and the C1 range; for example, U+0009 tab and U+0085
// are both refused.
bool is_control(char32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F);
}

// Only the Windows Update cache needs rights, and only a process without them hands it over.
bool runs_elevated(std::string_view id, const ElevationAccess& elevation) {
  return id == kWindowsUpdateCleanupId && !elevation.is_elevated();
}

// Three names give "3 selected items"; only the count goes into the audit, never the names.
std::string selected_detail(std::size_t count) { return std::to_string(count) + " selected items"; }

// A selected run with its entry, the same in this process and in the elevated instance.
Result<CleanupResult> run_selected_and_audit(const CleanupSelection& selection,
                                             const ProgressSink<NoProgress>&) {
  // The outcome is audited whether the run succeeded or failed, and the result is returned
  // unchanged.
  Result<CleanupResult> result = run_cleanup_target_selected(selection.id, selection.names);
  append_audit_entry(kAuditAction, selection.id, result.ok(),
                     selected_detail(selection.names.size()));
  return result;
}

// These three fit the whole-target job to a plain id: the payload text is the id itself, read back
// unchanged, and the work ignores progress.
Result<std::string> id_payload(std::string_view text) { return std::string(text); }
std::string id_text(const std::string& id) { return id; }
Result<CleanupResult> run_whole_target(const std::string& id, const ProgressSink<NoProgress>&) {
  return run_cleanup_target(id);
}

constexpr ElevatedJob<std::string, CleanupResult> kCleanupJob{
    .flag = "--elevated-cleanup",
    .parse_payload = id_payload,
    .payload_text = id_text,
    .work = run_whole_target,
    .serialize = serialize_cleanup_result,
    .deserialize = deserialize_cleanup_result,
    .result_file_name = kCleanupResultFileName,
    .progress = std::nullopt,
    // This process audits its own runs itself, in run_cleanup.
    .audit = JobAudit{kAuditAction, std::nullopt, false},
};

constexpr ElevatedJob<CleanupSelection, CleanupResult> kCleanupSelectedJob{
    .flag = "--elevated-cleanup-sel",
    .parse_payload = parse_cleanup_selection,
    .payload_text = build_cleanup_selection,
    .work = run_selected_and_audit,
    .serialize = serialize_cleanup_result,
    .deserialize = deserialize_cleanup_result,
    .result_file_name = kCleanupResultFileName,
    .progress = std::nullopt,
    .audit = std::nullopt,  // the work appends it, after the payload was read
};

}  // namespace

Json serialize_cleanup_preview(const CleanupPreview& preview) {
  Json items = Json::array();
  for (const PreviewItem& item : preview.items) {
    Json row = Json::object();
    row["name"] = item.name;
    row["is_dir"] = item.is_dir;
    row["bytes"] = item.bytes;
    items.push_back(std::move(row));
  }
  Json out = Json::object();
  out["items"] = std::move(items);
  out["total_bytes"] = preview.total_bytes;
  out["item_count"] = preview.item_count;
  out["truncated"] = preview.truncated;
  out["accessible"] = preview.accessible;
  return out;
}

// An unknown id fails. A folder that cannot be listed is not an error; it gives a preview marked
// inaccessible, with zero totals.
Result<CleanupPreview> preview_cleanup(std::string_view id) {
  auto folder = target_dir(id);
  if (!folder.ok()) return Fail(std::move(folder).error());
  CleanupPreview preview;
  auto entries = target_entries(*folder);
  if (!entries) {
    preview.accessible = false;
    return preview;
  }
  for (const platform::ListedEntry& entry : *entries) {
    // The totals count every entry before the list is cut, so total_bytes and item_count still
    // include the items dropped below.
    const std::uint64_t bytes = entry_size(*folder, entry);
    preview.total_bytes += bytes;
    ++preview.item_count;
    preview.items.push_back({path_to_utf8_lossy(entry.name), entry.is_walkable_folder(), bytes});
  }
  // Sorted largest first; stable_sort keeps the listing order among entries of equal size.
  std::stable_sort(preview.items.begin(), preview.items.end(),
                   [](const PreviewItem& a, const PreviewItem& b) { return a.bytes > b.bytes; });
  // Only the kPreviewItemLimit largest entries are kept, and truncated tells the caller that more
  // exist.
  if (preview.items.size() > kPreviewItemLimit) {
    preview.items.resize(kPreviewItemLimit);
    preview.truncated = true;
  }
  return preview;
}

// '|' is refused because it separates names in the selection payload, so a name holding it would
// split into two. '/', '\' and ':' would reach outside the folder or into a drive or stream, and
// "." or ".." would name the folder itself or its parent.
Status validate_item_name(std::string_view name) {
  const Status refused = Fail("invalid item name");
  if (name.empty() || name == "." || name == "..") return refused;
  // Walks the name one decoded character at a time, moving on by each character's byte length.
  for (std::size_t at = 0; at < name.size();) {
    const Utf8Char decoded = decode_utf8_char(name, at);
    // Bytes that are no text could name no file on Windows (JSON and command lines bring none).
    if (decoded.code_point < 0) return refused;
    const auto code_point = static_cast<char32_t>(decoded.code_point);
    if (code_point == U'/' || code_point == U'\\' || code_point == U'|' || code_point == U':' ||
        is_control(code_point)) {
      return refused;
    }
    at += decoded.length;
  }
  return Ok();
}

Result<CleanupResult> run_cleanup_target(std::string_view id) {
  auto folder = target_dir(id);
  if (!folder.ok()) return Fail(std::move(folder).error());
  CleanupResult result;
  auto entries = target_entries(*folder);
  // A folder that cannot be listed gives an all-zero result, which is reported as success.
  if (!entries) return result;
  for (const platform::ListedEntry& entry : *entries) {
    // Each entry's size is measured before its move. A failed move adds to skipped_count, and the
    // loop carries on.
    recycle_and_count(*folder / entry.name, entry_size(*folder, entry), result);
  }
  return result;
}

Result<CleanupResult> run_cleanup_target_selected(std::string_view id,
                                                  const std::vector<std::string>& names) {
  auto folder = target_dir(id);
  if (!folder.ok()) return Fail(std::move(folder).error());
  // Every name is checked before any is moved, so one bad name fails the whole call and nothing
  // moves.
  for (const std::string& name : names) {
    if (auto valid = validate_item_name(name); !valid.ok()) return Fail(valid.error());
  }
  CleanupResult result;
  for (const std::string& name : names) {
    const fs::path path = *folder / path_from_utf8(name);
    // An unresolved folder holds nothing: each name is missing from it.
    if (!folder->is_absolute() || !platform::entry_info(path, /*follow_links=*/true).ok()) {
      ++result.skipped_count;
      continue;
    }
    auto entry = platform::listed_entry(path);
    std::uint64_t bytes = 0;
    // A folder's size is found by walking it, and a file uses its listed size. If the entry cannot
    // be read, bytes stay 0, but the move is still attempted.
    if (entry.ok()) bytes = entry->is_walkable_folder() ? folder_size(path) : entry->size;
    recycle_and_count(path, bytes, result);
  }
  return result;
}

// Example: id "temp" with names a and b gives "temp|a|b"; with no names it gives just "temp".
std::string build_cleanup_selection(const CleanupSelection& selection) {
  std::string payload = selection.id;
  for (const std::string& name : selection.names) payload += "|" + name;
  return payload;
}

// Splits the payload on every '|': "temp|a|b" yields id temp and names a and b. An empty payload
// or an empty id fails, and an empty name ("temp|" or "temp||a") fails validation.
Result<CleanupSelection> parse_cleanup_selection(std::string_view payload) {
  CleanupSelection selection;
  std::size_t start = 0;
  for (bool first = true;; first = false) {
    const std::size_t bar = payload.find('|', start);
    // When no bar is left, bar - start is larger than what remains, so substr takes everything to
    // the end.
    const std::string_view field = payload.substr(start, bar - start);
    if (first) {
      if (field.empty()) return Fail("invalid cleanup payload");
      selection.id = field;
    } else {
      if (auto valid = validate_item_name(field); !valid.ok()) return Fail(valid.error());
      selection.names.emplace_back(field);
    }
    if (bar == std::string_view::npos) return selection;
    start = bar + 1;
  }
}

Result<CleanupResult> run_cleanup(host::AppHandle& app, std::string_view id,
                                  const ElevationAccess& elevation) {
  // The hand-over returns the elevated instance's result; the audit entry below covers only runs
  // performed in this process.
  if (runs_elevated(id, elevation)) return run_job(app, elevation, kCleanupJob, std::string(id));
  Result<CleanupResult> result = run_cleanup_target(id);
  append_audit_entry(kAuditAction, std::string(id),
                     result.ok() ? Ok() : Status(Fail(result.error())));
  return result;
}

Result<CleanupResult> run_cleanup_selected(host::AppHandle& app, std::string_view id,
                                           const std::vector<std::string>& names,
                                           const ElevationAccess& elevation) {
  CleanupSelection selection{std::string(id), names};
  if (!runs_elevated(id, elevation)) return run_selected_and_audit(selection, {});
  // Names are checked here, before the hand-over, so a bad name fails without running the elevated
  // job. On the local path they are checked inside run_cleanup_target_selected.
  for (const std::string& name : names) {
    if (auto valid = validate_item_name(name); !valid.ok()) return Fail(valid.error());
  }
  return run_job(app, elevation, kCleanupSelectedJob, selection);
}

// Built from the same descriptors that run_cleanup and run_cleanup_selected hand over with, so
// each row matches its job's flag and result file.
ElevatedOperation cleanup_row() { return elevated_row(kCleanupJob); }

ElevatedOperation cleanup_selected_row() { return elevated_row(kCleanupSelectedJob); }

}  // namespace zintrel
