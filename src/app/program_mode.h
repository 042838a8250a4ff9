// The executable's three modes, chosen from its exact command line before anything else.
#pragma once

#include <string>
#include <vector>

namespace zintrel {

enum class ProgramMode { window_application, elevated_instance, drift_check };

struct ModeChoice {
  ProgramMode mode = ProgramMode::window_application;
  std::string flag;     // elevated instance only
  std::string payload;  // elevated instance only
};

// `user_arguments` excludes the program's own path. Exactly two arguments whose first is an
// elevated operation's flag: the elevated instance with the second as payload; exactly
// `--check-drift`: the drift check; anything else: the window application, which ignores its
// arguments. Comparisons are byte for byte.
ModeChoice choose_program_mode(const std::vector<std::string>& user_arguments);

}  // namespace zintrel
