#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/command_line.h"
#include "common/lines.h"
#include "common/utf.h"

namespace zintrel {
namespace {

// --- UTF-8 / UTF-16 --------------------------------------------------------------------------

TEST(UtfTest, RefusesMalformedUtf8) {
  struct Case {
    const char* what;
    std::string_view bytes;
  };
  const Case cases[] = {
      {"lone continuation byte", "\x80"},
      {"byte never used", "a\xFF"},
      {"five-byte form", "\xF8\x88\x80\x80\x80"},
      {"overlong slash, 2 bytes", "\xC0\xAF"},
      {"overlong slash, 3 bytes", "\xE0\x80\xAF"},
      {"overlong slash, 4 bytes", "\xF0\x80\x80\xAF"},
      {"overlong U+07FF, 3 bytes", "\xE0\x9F\xBF"},
      {"high surrogate", "\xED\xA0\x80"},
      {"low surrogate", "\xED\xBF\xBF"},
      {"past U+10FFFF", "\xF4\x90\x80\x80"},
      {"truncated 2 bytes", "ab\xC3"},
      {"truncated 3 bytes", "\xE2\x82"},
      {"truncated 4 bytes", "\xF0\x9F\x98"},
      {"truncated, then ASCII", "\xE2\x82x"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(is_valid_utf8(c.bytes)) << c.what;
    EXPECT_EQ(utf8_to_utf16(c.bytes), std::nullopt) << c.what;
  }
}

TEST(UtfTest, ConvertsEveryLengthBothWays) {
  struct Case {
    std::string_view utf8;
    std::u16string_view utf16;
  };
  const Case cases[] = {
      {"", u""},
      {"A", u"A"},
      {"\xC3\xA9", u"\u00E9"},
      {"\xEF\xBF\xBF", u"\uFFFF"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {std::string_view("a\0b", 3), std::u16string_view(u"a\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(is_valid_utf8(c.utf8));
    EXPECT_EQ(utf8_to_utf16(c.utf8), std::u16string(c.utf16));
    EXPECT_EQ(utf16_to_utf8(c.utf16), std::string(c.utf8));
  }
}

TEST(UtfTest, RefusesUnpairedSurrogatesInUtf16) {
  const std::u16string cases[] = {
      {u'a', char16_t(0xD800)},                  // high at the end
      {char16_t(0xD800), u'a'},                  // high before a non-surrogate
      {char16_t(0xDC00), char16_t(0xD800)},      // low before high
      {u'a', char16_t(0xDFFF), u'b'},            // lone low
  };
  for (const std::u16string& text : cases) {
    EXPECT_EQ(utf16_to_utf8(text), std::nullopt);
  }
}

// --- Lines -----------------------------------------------------------------------------------

TEST(SplitLinesTest, Cases) {
  struct Case {
    std::string_view text;
    std::vector<std::string_view> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"\n", {""}},
      {"one", {"one"}},
      {"one\n", {"one"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo", {"one", "two"}},
      {"one\n\ntwo\n", {"one", "", "two"}},
      {"one\r\n\r\ntwo", {"one", "", "two"}},
      {"a\rb\n", {"a\rb"}},  // a CR belongs to the line ending only right before LF
      {"end\r", {"end\r"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(split_lines(c.text), c.lines) << "'" << c.text << "'";
  }
}

// --- Windows command lines -------------------------------------------------------------------

TEST(WindowsArgumentTest, Quoting) {
  struct Case {
    const char* argument;
    const char* appended;
  };
  const Case cases[] = {
      {"plain", " plain"},
      {"", " \"\""},
      {"two words", " \"two words\""},
      {"tab\there", " \"tab\there\""},
      {"say \"hi\"", " \"say \\\"hi\\\"\""},
      {"a\"b", " \"a\\\"b\""},
      {"a\\\"b", " \"a\\\\\\\"b\""},               // a\"b: the backslash before the quote doubles
      {"C:\\Program Files\\", " \"C:\\Program Files\\\\\""},  // trailing backslash doubles
      {"C:\\dir with\\\\", " \"C:\\dir with\\\\\\\\\""},
      {"C:\\Windows\\System32", " C:\\Windows\\System32"},    // kept single, unquoted
      {"C:\\a b\\c", " \"C:\\a b\\c\""},                      // kept single inside quotes
      {"\\\\server\\share", " \\\\server\\share"},
  };
  for (const Case& c : cases) {
    std::string line;
    append_windows_argument(line, c.argument);
    EXPECT_EQ(line, c.appended) << c.argument;
    EXPECT_EQ(parse_windows_arguments(line), std::vector<std::string>{c.argument}) << c.argument;
  }
}

TEST(WindowsArgumentTest, ParametersSplitBackIntoTheSameArguments) {
  const std::vector<std::string> arguments = {
      "/c", "", "a b", "x\\\"y", "end\\", "\\\\", "\"", "tab\t", "plain\\path"};
  const std::string parameters = windows_parameters(arguments);
  EXPECT_EQ(parameters.front(), ' ');
  EXPECT_EQ(parse_windows_arguments(parameters), arguments);
  EXPECT_EQ(windows_parameters({}), "");
}

}  // namespace
}  // namespace zintrel
