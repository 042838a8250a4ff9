/*
 * Applies and rolls back a per-user shell override key. The apply returns early when the store
 * already holds the tweak's snapshot. Otherwise run_apply_sequence first runs a read step that
 * confirms the override root is absent and records it as a created key, then runs create_override,
 * which writes InprocServer32 with an empty default value, reads it back and restarts Explorer.
 * The rollback hands the recorded key through restore_kind to remove_override, which deletes the
 * tree, confirms with a read open that it is gone and restarts Explorer. The overloads without a
 * Registry use platform::system_registry(), so tests can pass their own registry.
 */
#include "special_tweaks/shell_override.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/error_messages.h"
#include "rollback/tweak_sequences.h"
#include "special_tweaks/explorer_restart.h"

namespace zintrel {
namespace fs = std::filesystem;
namespace {

constexpr char kClassicMenuId[] = "classic_context_menu";
// Every key operation in this file uses this hive, whatever the snapshot records.
constexpr platform::RegistryHive kHkcu = platform::RegistryHive::current_user;
constexpr std::uint32_t kBadFileType = 222;  // ERROR_BAD_FILE_TYPE

// The subkey that create_override creates under the override root.
std::string server_key_path() { return std::string(kShellOverrideRoot) + "\\InprocServer32"; }

// The value types accepted on read-back; any other type fails with kBadFileType's error text.
bool is_text_type(std::uint32_t type) {
  return type == platform::kRegSz || type == platform::kRegExpandSz ||
         type == platform::kRegMultiSz;
}

// Whether the UTF-16 text is empty once its trailing NULs are dropped: every whole code unit
// is 0 (an odd last byte is no code unit).
bool is_empty_text(const std::vector<std::uint8_t>& bytes) {
  // Examples: {0,0} checks one unit and is empty; {0,0,5} also checks only i=0, because 2+1 < 3 is
  // false, so the odd byte is ignored; {'a',0} is not empty; no bytes at all counts as empty.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    if (bytes[i] != 0 || bytes[i + 1] != 0) return false;
  }
  return true;
}

// The existence test of the apply: the key must not be there unless we created it.
Status check_override_absent(platform::Registry& registry) {
  // A read-only open serves purely as an existence probe, and success means the root is present.
  auto existing = registry.open_key(kHkcu, kShellOverrideRoot, platform::RegistryAccess::read);
  if (existing.ok()) {
    return Fail(
        "this key already exists on your system — Zintrel won't overwrite a shell override it "
        "didn't create");
  }
  // Only not-found counts as absent; any other error, such as denied access, fails, so a key is
  // never recorded as created unless it was confirmed missing.
  if (existing.error().is_not_found()) return Ok();
  return Fail("could not inspect the shell override: " + existing.error().text());
}

Status create_override(platform::Registry& registry) {
  auto key = registry.create_key(kHkcu, server_key_path());
  if (!key.ok()) return Fail("could not create the shell override key: " + key.error().text());
  // Two zero bytes make a single UTF-16 NUL, the terminator of an empty string.
  const platform::RegistryData empty_text{platform::kRegSz, {0, 0}};
  // The empty name addresses the key's default value.
  if (auto set = (*key)->set_value("", empty_text); !set.ok()) {
    return Fail("could not write the override: " + set.error().text());
  }
  // Read back through the same handle, so that what is checked is the key just written.
  auto written = (*key)->query_value("");
  if (!written.ok()) return Fail(written.error().text());
  if (!is_text_type(written->type)) return Fail(platform::windows_error(kBadFileType).text());
  if (!is_empty_text(written->bytes)) {
    return Fail("shell override could not be verified; the snapshot was retained");
  }
  // Explorer restarts only after the value is verified; every earlier failure returns without a
  // restart.
  restart_explorer();
  return Ok();
}

Status remove_override(platform::Registry& registry,
                       const SnapshotEntry::RegistryKeyCreated& recorded) {
  // Validation admits only HKCU for this tweak, so the recorded hive needs no reading.
  if (auto deleted = registry.delete_tree(kHkcu, recorded.path);
      !deleted.ok() && !deleted.error().is_not_found()) {
    return Fail("could not remove the shell override: " + deleted.error().text());
  }
  // A not-found from the delete was accepted above, so this open is what proves the key is gone.
  auto remaining = registry.open_key(kHkcu, recorded.path, platform::RegistryAccess::read);
  if (remaining.ok()) return Fail("the shell override still exists; the snapshot was retained");
  if (!remaining.error().is_not_found()) {
    return Fail("could not verify removal of the shell override: " + remaining.error().text());
  }
  restart_explorer();
  return Ok();
}

}  // namespace

TweakOutcome apply_classic_context_menu(platform::Registry& registry, const fs::path& store_path) {
  auto locked = open_rollback_store(store_path);
  if (!locked.ok()) return Fail(std::move(locked).error());
  // A repeated apply is a no-op; the registry is not even checked.
  if (get_snapshot(*locked, kClassicMenuId)) return Ok();
  return run_apply_sequence(
      *locked, kClassicMenuId,
      [&registry]() -> Result<SnapshotEntry> {
        // The absence check sits in the read step, so an existing key fails before any snapshot is
        // saved.
        if (auto absent = check_override_absent(registry); !absent.ok()) {
          return Fail(std::move(absent).error());
        }
        // The hive is stored as the text "HKCU"; remove_override never reads it.
        return SnapshotEntry(SnapshotEntry::RegistryKeyCreated{
            .hive = "HKCU", .path = std::string(kShellOverrideRoot)});
      },
      [&registry] { return create_override(registry); });
}

TweakOutcome apply_classic_context_menu(const fs::path& store_path) {
  return apply_classic_context_menu(platform::system_registry(), store_path);
}

TweakOutcome rollback_classic_context_menu(platform::Registry& registry, const fs::path& store_path,
                                           std::string_view tweak_id) {
  // The caller's tweak_id selects the snapshot, not kClassicMenuId.
  return run_rollback_sequence(store_path, tweak_id,
                               restore_kind<SnapshotEntry::RegistryKeyCreated>(
                                   "unexpected snapshot type for the context menu tweak",
                                   [&registry](const SnapshotEntry::RegistryKeyCreated& recorded) {
                                     return remove_override(registry, recorded);
                                   }));
}

TweakOutcome rollback_classic_context_menu(const fs::path& store_path, std::string_view tweak_id) {
  return rollback_classic_context_menu(platform::system_registry(), store_path, tweak_id);
}

}  // namespace zintrel
