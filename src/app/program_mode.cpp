/*
 * Chooses the mode from the argument count and exact string matches, and falls back to a default
 * ModeChoice, which is the window application with an empty flag and payload.
 */
#include "app/program_mode.h"

#include "app/elevated_operations.h"
#include "update_watch/drift_check.h"

namespace zintrel {

ModeChoice choose_program_mode(const std::vector<std::string>& user_arguments) {
  if (user_arguments.size() == 2 && is_elevated_operation_flag(user_arguments[0])) {
    return {ProgramMode::elevated_instance, user_arguments[0], user_arguments[1]};
  }
  if (user_arguments.size() == 1 && user_arguments[0] == kCheckDriftFlag) {
    return {ProgramMode::drift_check, {}, {}};
  }
  return {};
}

}  // namespace zintrel
