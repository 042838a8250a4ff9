/*
 * Checks two helpers for captured tool output. decode_tool_output removes every zero byte and then
 * turns what is left into UTF-8, putting the replacement sequence where bytes are invalid.
 * last_output_line returns the last line that is not blank, trimmed and decoded leniently, or
 * nothing if every line is blank.
 */
#include "system_tools/tool_output.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zintrel {
namespace {
using namespace std::string_literals;

// Zeros are dropped before decoding, so UTF-16LE output made only of ASCII reads as plain text. A
// zero that splits a multibyte sequence also vanishes, so the sequence joins up again.
TEST(DecodeToolOutputTest, DropsZerosThenDecodesLeniently) {
  const std::string replacement = "\xEF\xBF\xBD";
  struct Case {
    std::string bytes;
    std::string expected;
  };
  // A valid but cut-off start is replaced once. An overlong, surrogate or out-of-range form is
  // never a valid start, so each of its bytes gets its own replacement, as the counts of 2, 3 and
  // 4 show.
  const Case cases[] = {
      {"O\0K\0"s, "OK"},  // UTF-16LE ASCII
      {"\0\0\0"s, ""},
      {"", ""},
      {"gr\xC3\xBC\xC3\x9F"
       "e \xE2\x82\xAC \xF0\x9F\x98\x80",
       "gr\xC3\xBC\xC3\x9F"
       "e \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"\xC3\0\xBC"s, "\xC3\xBC"},  // the zeros go before decoding
      {"a\xFF"
       "b",
       "a" + replacement + "b"},
      {"\x80\x80", replacement + replacement},  // stray continuation bytes
      {"\xE2\x82", replacement},                // a cut-off sequence counts once
      {"\xE2\x82"
       "A",
       replacement + "A"},
      {"\xC0\x80", replacement + replacement},                                      // overlong
      {"\xED\xA0\x80", replacement + replacement + replacement},                    // a surrogate
      {"\xF4\x90\x80\x80", replacement + replacement + replacement + replacement},  // > U+10FFFF
      {"\xF0\x9F\x98", replacement},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(decode_tool_output(c.bytes), c.expected);
  }
}

TEST(LastOutputLineTest, TheLastNonBlankLineIsTheSummary) {
  struct Case {
    std::string_view output;
    std::optional<std::string> line;
  };
  // Only a line feed splits lines: a carriage return before it is trimmed as whitespace, while one
  // inside a line stays. Output with nothing but blank lines gives no summary.
  const Case cases[] = {
      {"Windows IP Configuration\n\n  Successfully flushed.  \n\n \t\n", "Successfully flushed."},
      {"heading\r\n\r\ndone\r\n", "done"},
      {"a\rb\n", "a\rb"},  // only a line feed ends a line here
      {"last line without break", "last line without break"},
      {"", std::nullopt},
      {"\n \n\r\n", std::nullopt},
      {"bad \xFF byte\n", "bad \xEF\xBF\xBD byte"},
  };
  for (const Case& c : cases) EXPECT_EQ(last_output_line(c.output), c.line) << c.output;
}

}  // namespace
}  // namespace zintrel
