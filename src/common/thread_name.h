// The name the program gave the current thread, kept by the program itself so that the crash
// reporter reads the same name on every build.
#pragma once

#include <string>

namespace zintrel {

void set_current_thread_name(std::string name);
// The name given with set_current_thread_name, or "unnamed".
const std::string& current_thread_name();

}  // namespace zintrel
