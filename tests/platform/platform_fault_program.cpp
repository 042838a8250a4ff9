// The child the fatal-fault tests start: `platform_fault_program <handled|unhandled> <fault>`.
// With "handled", the fault handler prints its description and ends the process with 101.
//   segv             writes through a null pointer
//   thread-overflow  overflows the stack of a platform::Thread
//   main-overflow    overflows the stack of the main thread
//   exit-now         calls exit_process_now(7) with a destructor and an exit handler pending
// Windows only, through delay-loading import libraries built for this program:
//   delay-load-dll       calls a function of a DLL that does not exist
//   delay-load-function  calls a function that KERNEL32.dll does not have
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/fatal_faults.h"
#include "platform/process.h"
#include "platform/threads.h"

#ifdef _WIN32
extern "C" void zintrel_absent_function();
extern "C" void ZintrelAbsentFunction();
#endif

namespace {

void report_and_exit(const char* description) {
  std::fputs(description, stdout);
  std::fflush(stdout);
  zintrel::platform::exit_process_now(101);
}

int* volatile g_null = nullptr;

void write_through_null() { *g_null = 1; }

// Recurses for as long as `depth` says, which the compiler cannot know to be forever.
int recurse(unsigned long depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  if (depth == 0) return frame[0];
  return recurse(depth - 1) + frame[0];
}

int overflow_thread_stack() {
  auto thread = zintrel::platform::Thread::spawn("overflowing", 256 * 1024,
                                                 [] { std::printf("%d\n", recurse(~0ul)); });
  if (!thread.ok()) return 122;
  thread->join();
  return 0;
}

struct SaysWhenDestroyed {
  ~SaysWhenDestroyed() {
    std::fputs(" destructor ran", stdout);
    std::fflush(stdout);
  }
};

void exit_handler() {
  std::fputs(" exit handler ran", stdout);
  std::fflush(stdout);
}

int exit_now() {
  static SaysWhenDestroyed static_object;
  SaysWhenDestroyed local_object;
  std::atexit(exit_handler);
  std::fputs("before exit", stdout);  // no newline: stdout is in text mode
  std::fflush(stdout);
  zintrel::platform::exit_process_now(7);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 120;
  const std::string handling = argv[1];
  const std::string fault = argv[2];
  if (handling == "handled") zintrel::platform::install_fatal_fault_handler(report_and_exit);
  if (fault == "segv") write_through_null();
  if (fault == "thread-overflow") return overflow_thread_stack();
  if (fault == "main-overflow") return recurse(~0ul);
  if (fault == "exit-now") return exit_now();
#ifdef _WIN32
  if (fault == "delay-load-dll") zintrel_absent_function();
  if (fault == "delay-load-function") ZintrelAbsentFunction();
#endif
  return 121;
}
