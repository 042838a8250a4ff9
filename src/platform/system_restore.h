// Seam for asking Windows to create a System Restore point.
#pragma once

#include <cstdint>

namespace zintrel::platform {

enum class RestorePointCall {
  created,
  library_unavailable,  // srclient.dll could not be loaded from the system folder
  function_missing,     // it has no SRSetRestorePointW
  refused,              // the call returned false; `status` says why
};

struct RestorePointAnswer {
  RestorePointCall call = RestorePointCall::refused;
  std::uint32_t status = 0;  // the status code Windows answered with
};

// Requests a restore point "Before system change (Zintrel)" as the beginning of a system change
// (event type 100) of the application-uninstall type (1), sequence number 0. No end of the change
// is reported afterwards.
RestorePointAnswer request_restore_point();

}  // namespace zintrel::platform
