// Shared state of the frame-rate counter.
#pragma once

#include <mutex>

namespace zintrel {

struct FpsState {
  std::mutex mutex;
  bool tracing = false;  // registered idle: no frame trace running
};

}  // namespace zintrel
