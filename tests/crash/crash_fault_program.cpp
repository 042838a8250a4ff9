// Installs the crash reporter and then faults in the way its first argument names, for the
// tests of what a real crash leaves behind. Usage: crash_fault_program <folder> <fault>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "common/thread_name.h"
#include "common/utf.h"
#include "crash/crash_reporter.h"
#include "platform/threads.h"

namespace {

[[noreturn]] void fault(const std::string& kind) {
  if (kind == "panic") zintrel::panic("could not open C:\\Users\\Ann\\game.cfg for Ann");
  if (kind == "exception") throw std::runtime_error("a runtime error escaped");
  if (kind == "non-text") throw 42;
  if (kind == "terminate") std::terminate();
  if (kind == "null-pointer") {
    volatile int* volatile nothing = nullptr;
    *nothing = 1;
  }
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  zintrel::set_current_thread_name("main");
  if (argc != 3) return 2;
  zintrel::install_crash_reporter(zintrel::path_from_utf8(argv[1]), "app");
  const std::string kind = argv[2];

  if (kind == "caught") {
    // A boundary that catches: recorded, and the process goes on.
    try {
      zintrel::panic("a command failed inside");
    } catch (...) {
      std::printf("%s\n", zintrel::report_caught_panic().c_str());
    }
    return 0;
  }
  if (kind == "thread-panic") {
    auto worker =
        zintrel::platform::Thread::spawn("watcher", 0, [] { zintrel::panic("boom on a worker"); });
    if (worker.ok()) worker->join();
    return 3;
  }
  fault(kind);
}
