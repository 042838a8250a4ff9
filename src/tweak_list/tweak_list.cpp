/*
 * Lists the tweak catalogue with its applied marks. list_tweaks resolves the data folder and
 * passes the store path on; list_tweaks_in_store reads the applied ids and builds the descriptors
 * from them.
 */
#include "tweak_list/tweak_list.h"

#include <set>
#include <string>

#include "common/data_files.h"
#include "paths/data_dir.h"
#include "rollback/rollback_store.h"

namespace zintrel {

Result<std::vector<TweakDescriptor>> list_tweaks(const host::AppHandle& app) {
  auto folder = app_data_dir(app);
  if (!folder.ok()) return Fail(std::move(folder).error());
  return list_tweaks_in_store(*folder / kRollbackStoreFileName);
}

Result<std::vector<TweakDescriptor>> list_tweaks_in_store(const std::filesystem::path& store_path) {
  // applied_tweak_ids holds the lock only while it reads.
  auto applied = applied_tweak_ids(store_path);
  // A store error returns here as it is, so the catalogue is never described from a partial or
  // empty set of ids.
  if (!applied.ok()) return Fail(std::move(applied).error());
  return describe_tweak_catalog(*applied);
}

}  // namespace zintrel
