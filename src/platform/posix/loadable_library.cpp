/*
 * Loads a shared library and looks up one symbol in it, reporting failures with the Windows codes
 * for a missing module (126) or procedure (127), carrying the loader's own message.
 */
#include "platform/loadable_library.h"

#include <dlfcn.h>

#include <string>

namespace zintrel::platform {
namespace {

// The Windows codes of the same failures, as the other seams speak.
constexpr std::uint32_t kModuleNotFound = 126;
constexpr std::uint32_t kProcedureNotFound = 127;

std::string loader_message() {
  const char* message = ::dlerror();
  return message ? message : "unknown error";
}

}  // namespace

SysResult<void*> library_symbol(const std::filesystem::path& path, const char* symbol) {
  // RTLD_NOW resolves every symbol at load, so missing dependencies fail here; RTLD_LOCAL keeps
  // the library's symbols out of the global scope.
  void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return Fail(make_system_error(kModuleNotFound, loader_message()));
  ::dlerror();
  void* address = ::dlsym(library, symbol);
  if (address == nullptr) return Fail(make_system_error(kProcedureNotFound, loader_message()));
  // Nothing here closes the library, so the returned address stays usable.
  return address;
}

}  // namespace zintrel::platform
