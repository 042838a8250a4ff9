/*
 * Formats operating-system errors as text, recognises the not-found codes, and strips trailing
 * spaces, tabs, CR and LF from messages while leaving other white space alone.
 */
#include "common/system_error.h"

namespace zintrel {

std::string SystemError::text() const {
  return message + " (os error " + std::to_string(code) + ")";
}

bool SystemError::is_not_found() const {
  switch (code) {
    case 2:
    case 3:
    case 15:
    case 53:
    case 67: return true;
    default: return false;
  }
}

SystemError make_system_error(std::uint32_t code, std::string message) {
  while (!message.empty()) {
    const char last = message.back();
    if (last != ' ' && last != '\t' && last != '\r' && last != '\n') break;
    message.pop_back();
  }
  return SystemError{code, std::move(message)};
}

}  // namespace zintrel
