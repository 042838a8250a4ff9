// CryptProtectData without a user interface: the seal is bound to the current user's logon
// credentials, so another account on the same machine cannot unseal it.
#include "platform/data_protection.h"

// windows.h first: dpapi.h builds on its types.
#include "platform/win32/win32_support.h"

#include <dpapi.h>

#include <limits>

namespace zintrel::platform {
namespace {

using Seal = BOOL(WINAPI*)(DATA_BLOB*, LPCWSTR, DATA_BLOB*, PVOID, CRYPTPROTECT_PROMPTSTRUCT*,
                           DWORD, DATA_BLOB*);

SysResult<std::string> transform(std::string_view bytes, Seal seal) {
  if (bytes.size() > std::numeric_limits<DWORD>::max()) {
    return Fail(windows_error(ERROR_INVALID_PARAMETER));
  }
  DATA_BLOB in{static_cast<DWORD>(bytes.size()),
               reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
  DATA_BLOB out{0, nullptr};
  if (!seal(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
    return Fail(win32::last_error());
  }
  std::string result(reinterpret_cast<const char*>(out.pbData), out.cbData);
  ::LocalFree(out.pbData);
  return result;
}

// CryptUnprotectData also hands back the description the seal was made with; there is none.
BOOL WINAPI unseal(DATA_BLOB* in, LPCWSTR, DATA_BLOB* entropy, PVOID reserved,
                   CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags, DATA_BLOB* out) {
  static const auto unprotect =
      win32::system_function<decltype(::CryptUnprotectData)>(L"crypt32.dll", "CryptUnprotectData");
  if (unprotect == nullptr) return FALSE;
  return unprotect(in, nullptr, entropy, reserved, prompt, flags, out);
}

// Loaded when first used, as the short modes never seal anything.
BOOL WINAPI seal(DATA_BLOB* in, LPCWSTR description, DATA_BLOB* entropy, PVOID reserved,
                 CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags, DATA_BLOB* out) {
  static const auto protect =
      win32::system_function<decltype(::CryptProtectData)>(L"crypt32.dll", "CryptProtectData");
  if (protect == nullptr) return FALSE;
  return protect(in, description, entropy, reserved, prompt, flags, out);
}

}  // namespace

SysResult<std::string> seal_for_user(std::string_view bytes) { return transform(bytes, seal); }

SysResult<std::string> unseal_for_user(std::string_view sealed) {
  return transform(sealed, unseal);
}

}  // namespace zintrel::platform
