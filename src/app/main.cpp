// The entry point: chooses the mode from the exact command line, then runs it.
#include "app/elevated_operations.h"
#include "app/program_mode.h"
#include "app/run_app.h"
#include "common/thread_name.h"
#include "elevation/elevated_action.h"
#include "platform/arguments.h"
#include "platform/environment.h"
#include "update_watch/drift_check.h"

int main(int argc, char** argv) {
  zintrel::set_current_thread_name("main");
  zintrel::platform::prepare_process_environment();

  // An argument that is not valid Unicode cannot be a flag or a payload the program could
  // read, so such a command line starts the window application like any other.
  std::vector<std::string> user_arguments;
  if (auto arguments = zintrel::platform::command_line_arguments(argc, argv);
      arguments && !arguments->empty()) {
    user_arguments.assign(arguments->begin() + 1, arguments->end());
  }

  const zintrel::ModeChoice choice = zintrel::choose_program_mode(user_arguments);
  switch (choice.mode) {
    case zintrel::ProgramMode::elevated_instance:
      zintrel::run_elevated_action(choice.flag, choice.payload,
                                   zintrel::elevated_operation_table());
    case zintrel::ProgramMode::drift_check: zintrel::run_check_drift();
    case zintrel::ProgramMode::window_application: break;
  }
  user_arguments.clear();
  return zintrel::run_app();
}
