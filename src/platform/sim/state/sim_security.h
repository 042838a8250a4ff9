// The simulated PC's security and maintenance settings, as Windows keeps them in HKLM, seeded
// as on a protected PC:
//
//   SOFTWARE\Microsoft\Windows Defender\Real-Time Protection
//       DisableRealtimeMonitoring (REG_DWORD) 0: real-time protection on
//   SOFTWARE\Microsoft\Windows\CurrentVersion\Policies\System
//       EnableLUA (REG_DWORD)                 1: User Account Control on
//   SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer
//       SmartScreenEnabled (REG_SZ)           "RequireAdmin": SmartScreen on
//   SOFTWARE\Microsoft\Windows NT\CurrentVersion\SystemRestore
//       RPSessionInterval (REG_DWORD)         1: System Restore on
//
// Nothing of the PC reads them back; tests change them through the registry seam.
#pragma once

#include "common/json_write.h"

namespace zintrel::platform::sim {

void add_default_security_keys(Json& hklm);

}  // namespace zintrel::platform::sim
