#include "platform/fatal_faults.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/process.h"
#include "support/test_support.h"

namespace zintrel::platform {
namespace {
using zintrel::testing::sibling_program;

SysResult<ChildOutcome> run_fault(const char* handling, const char* fault) {
  return run_child(sibling_program("platform_fault_program"), {handling, fault});
}

// The handler reports on the faulting thread, also when that thread's own stack is exhausted:
// on a thread started through platform::Thread and on the thread that installed the handler.
TEST(FatalFaultTest, HandlerDescribesTheFault) {
  struct Case {
    const char* fault;
    const char* description;
  };
#ifdef _WIN32
  const Case cases[] = {
      {"segv", "unhandled exception 0xC0000005 (access violation)"},
      {"thread-overflow", "unhandled exception 0xC00000FD (stack overflow)"},
      {"main-overflow", "unhandled exception 0xC00000FD (stack overflow)"},
      // A system library loaded late names what it missed.
      {"delay-load-dll", "could not load zintrel_absent_library.dll (error 126)"},
      {"delay-load-function", "KERNEL32.dll has no function ZintrelAbsentFunction"},
  };
#else
  const Case cases[] = {
      {"segv", "fatal signal 11 (SIGSEGV)"},
      {"thread-overflow", "fatal signal 11 (SIGSEGV)"},
      {"main-overflow", "fatal signal 11 (SIGSEGV)"},
  };
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    auto outcome = run_fault("handled", c.fault);
    ASSERT_TRUE(outcome.ok()) << outcome.error().text();
    EXPECT_EQ(outcome->standard_output, c.description);
    EXPECT_EQ(outcome->exit_code, 101);
  }
}

}  // namespace
}  // namespace zintrel::platform
