// The tweak list: every descriptor of the catalogue with its applied mark, as `list_tweaks`
// answers it and as the tuning report and the profile comparison read it.
#pragma once

#include <filesystem>
#include <vector>

#include "catalog/tweak_catalog.h"
#include "common/result.h"
#include "host/app_handle.h"

namespace zintrel {

// The 61 descriptors in catalogue order, marked applied from the rollback store in the data
// folder. Fails with "could not resolve the app data folder: " and the host's error, or with
// the store's own error (list_tweaks_in_store).
[[nodiscard]] Result<std::vector<TweakDescriptor>> list_tweaks(const host::AppHandle& app);

// The same for the store at `store_path`. The store is read under its lock (waiting while an
// apply or rollback holds it) and the lock is released before the descriptors are built. Any
// failure to open it, a busy lock, an unreadable, damaged or refused store included, is
// returned unchanged: never a partial list, never a list with every mark cleared. No file is
// nothing applied.
[[nodiscard]] Result<std::vector<TweakDescriptor>> list_tweaks_in_store(
    const std::filesystem::path& store_path);

}  // namespace zintrel
