/*
 * Loads a library by path and gives the address of one exported symbol, failing with the system
 * error of whichever step fails.
 */
#include "platform/loadable_library.h"

#include "platform/win32/win32_support.h"

namespace zintrel::platform {

SysResult<void*> library_symbol(const std::filesystem::path& path, const char* symbol) {
  // The library is never freed, so the returned address stays valid for the life of the process.
  HMODULE library = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (library == nullptr) return Fail(win32::last_error());
  void* address = reinterpret_cast<void*>(::GetProcAddress(library, symbol));
  if (address == nullptr) return Fail(win32::last_error());
  return address;
}

}  // namespace zintrel::platform
