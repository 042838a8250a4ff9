// The tweak `classic_context_menu`: brings back the full right-click menu of Explorer on
// Windows 11 through a per-user shell override key, and restarts Explorer so that it shows at
// once. The only tweak that records a key it created rather than previous values: the key must
// not exist before, and its rollback deletes the whole key again.
//
// The key is HKCU\Software\Classes\CLSID\{86ca1aa0-34aa-4e8b-a509-50c905bae2a2} (the override
// root, which the snapshot names) with the subkey InprocServer32, whose default value is an
// empty REG_SZ. Only HKEY_CURRENT_USER is written, so no administrator rights are needed. The
// rollback store stays locked until the operation returns, the Explorer restart included.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/registry.h"
#include "rollback/tweak_sequences.h"

namespace zintrel {

// The override root under HKEY_CURRENT_USER, as the snapshot records it.
inline constexpr std::string_view kShellOverrideRoot =
    "Software\\Classes\\CLSID\\{86ca1aa0-34aa-4e8b-a509-50c905bae2a2}";

// Succeeds at once, touching nothing, when the store already holds the tweak's snapshot.
// Otherwise refuses an override root that exists ("this key already exists on your system —
// Zintrel won't overwrite a shell override it didn't create"; "could not inspect the shell
// override: <error>" when it cannot be told), records the key as created, creates
// InprocServer32 ("could not create the shell override key: <error>"), writes its empty default
// value ("could not write the override: <error>"), reads it back through the same key as text
// (REG_SZ, REG_EXPAND_SZ or REG_MULTI_SZ; another type is error 222; a read error is its text
// alone; text that is not empty is "shell override could not be verified; the snapshot was
// retained") and restarts Explorer. A failure after the snapshot was saved leaves the tweak
// applied and what was created in place.
[[nodiscard]] TweakOutcome apply_classic_context_menu(platform::Registry& registry,
                                                      const std::filesystem::path& store_path);
[[nodiscard]] TweakOutcome apply_classic_context_menu(const std::filesystem::path& store_path);

// Deletes the recorded key with everything below it, whoever added it (a missing key counts as
// deleted; "could not remove the shell override: <error>"), checks that it is gone ("the shell
// override still exists; the snapshot was retained", "could not verify removal of the shell
// override: <error>"), restarts Explorer and removes the snapshot saved under `tweak_id`. A
// snapshot of another kind fails with "unexpected snapshot type for the context menu tweak". A
// failed step keeps the snapshot and leaves Explorer alone.
[[nodiscard]] TweakOutcome rollback_classic_context_menu(platform::Registry& registry,
                                                         const std::filesystem::path& store_path,
                                                         std::string_view tweak_id);
[[nodiscard]] TweakOutcome rollback_classic_context_menu(const std::filesystem::path& store_path,
                                                         std::string_view tweak_id);

}  // namespace zintrel
