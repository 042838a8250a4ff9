// Shared state holding the system profile once it has been detected.
#pragma once

#include <mutex>

namespace zintrel {

struct SystemProfileState {
  std::mutex mutex;
  bool detected = false;  // registered empty: no profile detected yet
};

}  // namespace zintrel
