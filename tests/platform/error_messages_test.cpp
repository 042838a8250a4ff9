/*
 * Checks that Windows error codes turn into a fixed English wording followed by "(os error N)" on
 * every build, and that the numeric code is kept in the error value. A code missing from the
 * wording table gets an "Unknown error" text that shows the code in hex.
 */
#include "platform/error_messages.h"

#include <gtest/gtest.h>

namespace zintrel::platform {
namespace {

// The same English wording on every build, whatever the system's own message table says.
TEST(ErrorMessagesTest, WindowsWordingOnEveryBuild) {
  struct Case {
    std::uint32_t code;
    const char* text;
  };
  // Each case pairs a code with its full expected text, including the suffix.
  const Case cases[] = {
      {2, "The system cannot find the file specified. (os error 2)"},
      {3, "The system cannot find the path specified. (os error 3)"},
      {5, "Access is denied. (os error 5)"},
      {32,
       "The process cannot access the file because it is being used by another process. (os "
       "error 32)"},
      {183, "Cannot create a file when that file already exists. (os error 183)"},
      {1920, "The file cannot be accessed by the system. (os error 1920)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(windows_error(c.code).text(), c.text);
    // The error value keeps the code it was made from, not just the text.
    EXPECT_EQ(windows_error(c.code).code, c.code);
  }
}

TEST(ErrorMessagesTest, UnknownCodesSayWhatTheyAre) {
  // Worked case: 0x2345ABCD has no wording of its own, so the message shows it as "(0x2345ABCD)".
  EXPECT_EQ(windows_error_message(0x2345ABCD), "Unknown error (0x2345ABCD)");
}

}  // namespace
}  // namespace zintrel::platform
