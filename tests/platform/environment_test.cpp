#include "platform/environment.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace zintrel::platform {
namespace {

#ifdef _WIN32
// The system's boxes for a drive without a medium and for a file that cannot be opened are off
// for the whole process once start-up has prepared it, and what was off before stays off.
TEST(PrepareProcessEnvironmentTest, SwitchesOffCriticalErrorBoxes) {
  ::SetErrorMode(SEM_NOGPFAULTERRORBOX);
  prepare_process_environment();
  EXPECT_EQ(::GetErrorMode(), static_cast<UINT>(SEM_NOGPFAULTERRORBOX | SEM_FAILCRITICALERRORS |
                                                SEM_NOOPENFILEERRORBOX));
}
#endif

}  // namespace
}  // namespace zintrel::platform
