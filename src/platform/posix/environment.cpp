/*
 * Reads, sets and removes process environment variables. A variable that is missing and one whose
 * value is not valid UTF-8 both read as absent.
 */
#include <cstdlib>
#include <string>

#include "common/utf.h"
#include "platform/environment.h"

namespace zintrel::platform {

std::optional<std::string> get_env(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr || !is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

// The final 1 tells setenv to overwrite a value that is already there.
void set_env(std::string_view name, std::string_view value) {
  ::setenv(std::string(name).c_str(), std::string(value).c_str(), 1);
}

void unset_env(std::string_view name) { ::unsetenv(std::string(name).c_str()); }

}  // namespace zintrel::platform
