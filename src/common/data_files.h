// Names of files in the per-user data folder that more than one part of the program opens.
#pragma once

namespace zintrel {

// The rollback store: written by whichever process applies or rolls back a tweak.
inline constexpr char kRollbackStoreFileName[] = "rollback_store.json";

}  // namespace zintrel
