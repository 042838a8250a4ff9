#include "rollback/store_lock.h"

#include <string>

namespace zintrel {
namespace fs = std::filesystem;

fs::path rollback_lock_path(const fs::path& store_path) {
  fs::path lock = store_path;
  lock.replace_extension("lock");
  return lock;
}

Result<platform::File> lock_rollback_store(const fs::path& lock_path) {
  // The data folder is writable by the user while the elevated instance also takes this lock:
  // a link planted at the lock's name is refused, so nothing is created or locked elsewhere.
  auto lock = platform::File::open(
      lock_path, {platform::Access::read_write, platform::Disposition::open_or_create,
                  /*follow_links=*/false});
  if (!lock.ok()) return Fail("could not open rollback lock: " + lock.error().text());

  constexpr std::string_view kBusy =
      "another change is in progress or the rollback lock is unavailable: ";
  auto taken = platform::lock_exclusive_within(*lock, kRollbackLockPatience, kRollbackLockRetry);
  if (!taken.ok()) return Fail(std::string(kBusy) + "lock acquisition failed due to I/O error");
  if (!*taken) {
    return Fail(std::string(kBusy) + "lock acquisition failed because the operation would block");
  }
  return std::move(lock).value();
}

}  // namespace zintrel
