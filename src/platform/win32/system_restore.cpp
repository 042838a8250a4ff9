#include <windows.h>

#include <cstring>

#include "platform/system_restore.h"

namespace zintrel::platform {
namespace {

// The request and answer structures of SRSetRestorePointW, laid out as the system expects them
// (byte-packed).
#pragma pack(push, 1)
struct RestorePointInfo {
  DWORD event_type;
  DWORD restore_point_type;
  INT64 sequence_number;
  WCHAR description[256];
};
struct RestoreManagerStatus {
  DWORD status;
  INT64 sequence_number;
};
#pragma pack(pop)

using SetRestorePoint = BOOL(WINAPI*)(RestorePointInfo*, RestoreManagerStatus*);

constexpr DWORD kBeginSystemChange = 100;
constexpr DWORD kApplicationUninstall = 1;
constexpr wchar_t kDescription[] = L"Before system change (Zintrel)";

}  // namespace

RestorePointAnswer request_restore_point() {
  // Only from the system folder: a DLL of that name planted beside the program must not load.
  HMODULE library = ::LoadLibraryExW(L"srclient.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (library == nullptr) return {RestorePointCall::library_unavailable, 0};
  const auto set_restore_point = reinterpret_cast<SetRestorePoint>(
      reinterpret_cast<void*>(::GetProcAddress(library, "SRSetRestorePointW")));
  if (set_restore_point == nullptr) {
    ::FreeLibrary(library);
    return {RestorePointCall::function_missing, 0};
  }
  RestorePointInfo request{};
  request.event_type = kBeginSystemChange;
  request.restore_point_type = kApplicationUninstall;
  request.sequence_number = 0;
  std::memcpy(request.description, kDescription, sizeof kDescription);
  RestoreManagerStatus answer{};
  const BOOL created = set_restore_point(&request, &answer);
  ::FreeLibrary(library);
  if (created) return {RestorePointCall::created, answer.status};
  return {RestorePointCall::refused, answer.status};
}

}  // namespace zintrel::platform
