// What the Win32 halves of the seams share: an owned handle, the last error as a SystemError and
// the UTF-8/UTF-16 crossing. Private to src/platform/win32.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "common/system_error.h"
#include "common/utf.h"
#include "platform/error_messages.h"

namespace zintrel::platform::win32 {

// Closes its handle on destruction. Holds either a handle or nothing (null or
// INVALID_HANDLE_VALUE, which the APIs use for "no handle" alike).
class ScopedHandle {
 public:
  ScopedHandle() = default;
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ~ScopedHandle() { reset(); }
  ScopedHandle(ScopedHandle&& other) noexcept : handle_(other.release()) {}
  ScopedHandle& operator=(ScopedHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;

  bool is_valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  HANDLE* receive() {
    reset();
    return &handle_;
  }
  HANDLE release() {
    HANDLE handle = handle_;
    handle_ = nullptr;
    return handle;
  }
  void reset(HANDLE handle = nullptr) {
    if (is_valid()) ::CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_ = nullptr;
};

inline SystemError last_error() { return windows_error(::GetLastError()); }

// A function of a system library, loaded from the system folder when first asked for; null when
// the library or the function is missing. The shell and COM libraries bring much of the desktop
// with them, so the program does not import them: its short modes never need them.
template <class Function>
Function* system_function(const wchar_t* library, const char* name) {
  HMODULE module = ::LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

inline constexpr DWORD kInvalidParameter = ERROR_INVALID_PARAMETER;

// A failed HRESULT as a SystemError: the Win32 code it wraps, else the HRESULT itself.
inline SystemError hresult_error(HRESULT result) {
  if (HRESULT_FACILITY(result) == FACILITY_WIN32) return windows_error(HRESULT_CODE(result));
  return windows_error(static_cast<std::uint32_t>(result));
}

// UTF-8 to the wide text the W functions take; nullopt for invalid UTF-8.
inline std::optional<std::wstring> to_wide(std::string_view text) {
  auto utf16 = utf8_to_utf16(text);
  if (!utf16) return std::nullopt;
  return std::wstring(utf16->begin(), utf16->end());
}

// Wide text to UTF-8; nullopt for an unpaired surrogate.
inline std::optional<std::string> from_wide(std::wstring_view text) {
  return utf16_to_utf8(std::u16string(text.begin(), text.end()));
}

}  // namespace zintrel::platform::win32
