// Thread seam: threads with a chosen stack size and a name the crash reporter can read.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "common/system_error.h"

namespace zintrel::platform {

// A joinable thread. Destroying a thread that was neither joined nor detached detaches it.
class Thread {
 public:
  Thread();  // defined with Impl: an inline one would need Impl's size to clean up
  Thread(Thread&&) noexcept;
  Thread& operator=(Thread&&) noexcept;
  ~Thread();

  // Starts `body` on a new thread with a stack of `stack_size` bytes (0: the system default),
  // named `name` for the crash reporter (and, where the OS has thread names, for the OS).
  [[nodiscard]] static SysResult<Thread> spawn(std::string name, std::size_t stack_size,
                                               std::function<void()> body);

  void join();
  void detach();
  bool joinable() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zintrel::platform
