#include "platform/fatal_faults.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/fault_text.h"
#include "platform/process.h"
#include "support/test_support.h"

namespace zintrel::platform {
namespace {
using zintrel::testing::sibling_program;

SysResult<ChildOutcome> run_fault(const char* handling, const char* fault) {
  return run_child(sibling_program("platform_fault_program"), {handling, fault});
}

// The handlers' writers stop at the end they are given, whatever the value.
TEST(FaultTextTest, WritesWhatFitsBeforeTheEnd) {
  struct Case {
    const char* what;
    std::uint32_t value;
    std::size_t room;
    const char* written;
  };
  const Case cases[] = {
      {"decimal", 0, 16, "0"},
      {"decimal", 4294967295u, 16, "4294967295"},
      {"decimal", 4294967295u, 4, "4294"},
      {"hex8", 0x7E, 16, "0000007E"},
      {"hex8", 0xC06D007Fu, 16, "C06D007F"},
      {"hex8", 0xC06D007Fu, 3, "C06"},
      {"text", 0, 4, "fata"},
  };
  for (const Case& c : cases) {
    char buffer[16] = {};
    const char* const end = buffer + c.room;
    const std::string what = c.what;
    char* out = what == "decimal" ? fault_text::append_decimal(buffer, end, c.value)
                : what == "hex8"  ? fault_text::append_hex8(buffer, end, c.value)
                                  : fault_text::append(buffer, end, "fatal signal");
    EXPECT_EQ(std::string(buffer, out), c.written) << c.what << " " << c.value;
  }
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
