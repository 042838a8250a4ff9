// Builds that are not Windows have no system message table; they read the English wording from
// ours.
#include "platform/error_messages.h"

#include "platform/windows_messages.h"

namespace zintrel::platform {

std::string windows_error_message(std::uint32_t code) {
  if (const char* known = known_windows_error_message(code)) return known;
  return unknown_windows_error_message(code);
}

SystemError windows_error(std::uint32_t code) {
  return make_system_error(code, windows_error_message(code));
}

}  // namespace zintrel::platform
