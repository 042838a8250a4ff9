#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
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
      {u'a', char16_t(0xD800)},              // high at the end
      {char16_t(0xD800), u'a'},              // high before a non-surrogate
      {char16_t(0xDC00), char16_t(0xD800)},  // low before high
      {u'a', char16_t(0xDFFF), u'b'},        // lone low
  };
  for (const std::u16string& text : cases) {
    EXPECT_EQ(utf16_to_utf8(text), std::nullopt);
  }
}

TEST(Utf8LossyTest, KeepsEveryByteAndReplacesInvalidSequences) {
  EXPECT_EQ(utf8_lossy_per_sequence(std::string("a\0b\r\n", 5)), std::string("a\0b\r\n", 5));
  EXPECT_EQ(utf8_lossy_per_sequence("caf\xC3\xA9 \xE2\x82 x\xFF"),
            "caf\xC3\xA9 \xEF\xBF\xBD x\xEF\xBF\xBD");
}

// The two rules differ only in how many U+FFFD an ill-formed sequence becomes.
TEST(Utf8LossyTest, ReplacesPerByteOrPerIllFormedSequence) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string_view bytes;
    std::string per_byte;
    std::string per_sequence;
  };
  const Case cases[] = {
      {"valid \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "valid \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       "valid \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"\xE2\x82", r + r, r},  // a cut-off sequence
      {"\xE2\x82"
       "A",
       r + r + "A", r + "A"},  // the breaking byte starts the next one
      {"\xF0\x9F\x98", r + r + r, r},
      {"\xF0\x9F\x98\xE2\x82\xAC", r + r + r + "\xE2\x82\xAC", r + "\xE2\x82\xAC"},
      {"\x80\x80", r + r, r + r},                          // stray continuation bytes
      {"\xC0\x80", r + r, r + r},                          // overlong: C0 starts nothing
      {"\xE0\x80\xAF", r + r + r, r + r + r},              // overlong: 80 cannot follow E0
      {"\xED\xA0\x80", r + r + r, r + r + r},              // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r, r + r + r + r},  // past U+10FFFF
      {"\xF5\x80", r + r, r + r},
      {"a\xFF"
       "b",
       "a" + r + "b", "a" + r + "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(utf8_lossy_per_byte(c.bytes), c.per_byte);
    EXPECT_EQ(utf8_lossy_per_sequence(c.bytes), c.per_sequence);
  }
}

TEST(PathTextTest, ANameThatIsNoTextIsReplacedForShowingOrRefused) {
  const std::string r = "\xEF\xBF\xBD";
#ifdef _WIN32
  const std::filesystem::path broken(std::wstring{L'a', wchar_t(0xD800), L'b'});
#else
  const std::filesystem::path broken(
      "a\xFF"
      "b");
#endif
  EXPECT_EQ(path_to_utf8_lossy(broken), "a" + r + "b");
  EXPECT_EQ(path_to_utf8_strict(broken), std::nullopt);
  const std::filesystem::path name = path_from_utf8("caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(path_to_utf8_lossy(name), "caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(path_to_utf8_strict(name), "caf\xC3\xA9 \xE2\x82\xAC");
}

// --- UTF-16LE bytes --------------------------------------------------------------------------

std::vector<std::uint8_t> le_bytes(std::u16string_view units) {
  std::vector<std::uint8_t> bytes;
  for (const char16_t unit : units) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return bytes;
}

TEST(Utf16leTest, DecodesWithoutTheEndingNulsInBothPolicies) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::string text;
  };
  const Case cases[] = {
      {{}, ""},
      {le_bytes(u"C:\\Tools"), "C:\\Tools"},
      {le_bytes(std::u16string_view(u"abc\0", 4)), "abc"},
      {le_bytes(std::u16string_view(u"abc\0\0\0", 6)), "abc"},
      {le_bytes(std::u16string_view(u"a\0b\0", 4)), std::string("a\0b", 3)},  // inner NULs stay
      {le_bytes(std::u16string_view(u"\0", 1)), ""},
      {le_bytes(u"\u00E9\u20AC\U0001F600"), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {{'O', 0, 'K', 0, 'x'}, "OK"},  // an odd last byte is ignored
      {{'O', 0, 0, 0, 'x'}, "O"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(utf16le_to_utf8_lossy(c.bytes), c.text);
    EXPECT_EQ(utf16le_to_utf8_strict(c.bytes), c.text);
  }
}

TEST(Utf16leTest, UnpairedSurrogatesAreReplacedOrRefused) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::u16string units;
    std::string lossy;
  };
  const Case cases[] = {
      {{u'a', char16_t(0xD800)}, "a" + r},              // high at the end
      {{u'a', char16_t(0xD800), u'\0'}, "a" + r},       // high before the NUL
      {{char16_t(0xD800), u'a'}, r + "a"},              // high before a non-surrogate
      {{char16_t(0xDC00), char16_t(0xD800)}, r + r},    // low before high
      {{u'a', char16_t(0xDFFF), u'b'}, "a" + r + "b"},  // lone low
      {{char16_t(0xD800), char16_t(0xD800), char16_t(0xDC00)}, r + "\xF0\x90\x80\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lossy);
    EXPECT_EQ(utf16le_to_utf8_lossy(le_bytes(c.units)), c.lossy);
    EXPECT_EQ(utf16le_to_utf8_strict(le_bytes(c.units)), std::nullopt);
  }
}

// Units, unlike registry bytes, keep every NUL: the text is whatever the units say.
TEST(Utf16leTest, LossyUnitsKeepTheirNulsAndReplaceUnpairedSurrogates) {
  const std::string r = "\xEF\xBF\xBD";
  const std::string emoji = "\xF0\x9F\x98\x80";
  const std::u16string units = u"a" + std::u16string(1, char16_t(0xDC00)) + u"\U0001F600" +
                               std::u16string{char16_t(0xD800), u'\0'};
  EXPECT_EQ(utf16_to_utf8_lossy(units), "a" + r + emoji + r + std::string(1, '\0'));
  EXPECT_EQ(utf16_to_utf8(units), std::nullopt);
  EXPECT_EQ(utf16le_to_utf8_lossy(le_bytes(units)), "a" + r + emoji + r);
}

TEST(Utf16leTest, EncodesWithTheNulWhenAskedAndRefusesInvalidUtf8) {
  EXPECT_EQ(utf8_to_utf16le("", NulTerminator::omit), std::vector<std::uint8_t>{});
  EXPECT_EQ(utf8_to_utf16le("", NulTerminator::append), (std::vector<std::uint8_t>{0, 0}));
  EXPECT_EQ(utf8_to_utf16le("A\xC3\xA9\xF0\x9F\x98\x80", NulTerminator::omit),
            le_bytes(u"A\u00E9\U0001F600"));
  EXPECT_EQ(utf8_to_utf16le("A\xC3\xA9\xF0\x9F\x98\x80", NulTerminator::append),
            le_bytes(std::u16string_view(u"A\u00E9\U0001F600\0", 5)));
  EXPECT_EQ(utf8_to_utf16le("bad \xFF", NulTerminator::append), std::nullopt);
  EXPECT_EQ(utf8_to_utf16le("\xED\xA0\x80", NulTerminator::omit), std::nullopt);
  // What is written reads back as it was, the NUL dropped.
  const std::string text = "Caf\xC3\xA9 \xF0\x9F\x98\x80";
  EXPECT_EQ(utf16le_to_utf8_strict(utf8_to_utf16le(text, NulTerminator::append).value()), text);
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
      {"a\\\"b", " \"a\\\\\\\"b\""},  // a\"b: the backslash before the quote doubles
      {"C:\\Program Files\\", " \"C:\\Program Files\\\\\""},  // trailing backslash doubles
      {"C:\\dir with\\\\", " \"C:\\dir with\\\\\\\\\""},
      {"C:\\Windows\\System32", " C:\\Windows\\System32"},  // kept single, unquoted
      {"C:\\a b\\c", " \"C:\\a b\\c\""},                    // kept single inside quotes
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
  const std::vector<std::string> arguments = {"/c",   "",   "a b",   "x\\\"y",     "end\\",
                                              "\\\\", "\"", "tab\t", "plain\\path"};
  const std::string parameters = windows_parameters(arguments);
  EXPECT_EQ(parameters.front(), ' ');
  EXPECT_EQ(parse_windows_arguments(parameters), arguments);
  EXPECT_EQ(windows_parameters({}), "");
}

}  // namespace
}  // namespace zintrel
