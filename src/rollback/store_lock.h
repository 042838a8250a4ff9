// The lock file beside the rollback store, which serialises every operation on the store across
// all processes of the program (the window application, the elevated instance, the watcher).
#pragma once

#include <chrono>
#include <filesystem>

#include "common/result.h"
#include "platform/files.h"

namespace zintrel {

// How long an opener waits for the lock, and how often it tries.
inline constexpr auto kRollbackLockPatience = std::chrono::seconds(15);
inline constexpr auto kRollbackLockRetry = std::chrono::milliseconds(20);

// `rollback_store.lock` for `rollback_store.json`: the store's path with its extension replaced.
std::filesystem::path rollback_lock_path(const std::filesystem::path& store_path);

// Opens the lock file (creating it empty when missing, never following a link planted at its
// name) and takes an exclusive lock on the whole file without blocking, retrying every 20 ms for
// up to 15 s. The lock belongs to the returned handle: closing it releases the lock, and a
// second handle in this same process waits like any other process.
// Errors: "could not open rollback lock: <system error>", or
// "another change is in progress or the rollback lock is unavailable: " followed by
// "lock acquisition failed because the operation would block" (still busy at the deadline) or
// "lock acquisition failed due to I/O error" (the lock call failed otherwise).
[[nodiscard]] Result<platform::File> lock_rollback_store(const std::filesystem::path& lock_path);

}  // namespace zintrel
