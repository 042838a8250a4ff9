/*
 * Checks to_lower_full against tables of UTF-8 input and expected output, one row per case, with
 * each row's label attached to any failure. The first table covers full lower-casing across
 * scripts, including mappings that change the byte length. The second covers malformed input.
 */
#include "common/unicode_case.h"

#include <gtest/gtest.h>

namespace zintrel {
namespace {

TEST(ToLowerFullTest, Cases) {
  struct Case {
    const char* what;
    std::string_view text;
    std::string_view lower;
  };
  const Case cases[] = {
      {"ASCII", "Program Files (x86)", "program files (x86)"},
      {"Latin-1 block", "\xC3\x80\xC3\x89\xC3\x9E", "\xC3\xA0\xC3\xA9\xC3\xBE"},  // ÀÉÞ
      {"no lower case: sharp s, multiplication sign", "\xC3\x9F\xC3\x97", "\xC3\x9F\xC3\x97"},
      {"alternating pairs", "\xC4\x80\xC4\x81\xC4\xAE", "\xC4\x81\xC4\x81\xC4\xAF"},  // ĀāĮ
      {"Y with diaeresis leaves Latin-1", "\xC5\xB8", "\xC3\xBF"},                    // Ÿ -> ÿ
      {"capital sharp s", "\xE1\xBA\x9E", "\xC3\x9F"},
      {"Kelvin sign becomes ASCII", "\xE2\x84\xAA", "k"},
      {"Greek, no final-sigma rule", "\xCE\xA3\xCE\x91\xCE\xA3", "\xCF\x83\xCE\xB1\xCF\x83"},
      {"Cyrillic", "\xD0\x9C\xD0\x98\xD0\xA0", "\xD0\xBC\xD0\xB8\xD1\x80"},  // МИР
      {"Deseret, four bytes", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},       // U+10400
      {"Turkish dotless I is not language-specific", "I\xC4\xB1", "i\xC4\xB1"},
      {"unchanged: CJK and emoji", "\xE4\xB8\xAD\xF0\x9F\x98\x80", "\xE4\xB8\xAD\xF0\x9F\x98\x80"},
      // SpecialCasing: U+0130 becomes i + U+0307, growing from 2 bytes to 3.
      {"I with dot above", "\xC4\xB0", "i\xCC\x87"},
      {"I with dot above among others", "A\xC4\xB0Z", "ai\xCC\x87z"},
  };
  for (const Case& c : cases) {
    // The label streamed after the check names the failing row, since the loop otherwise reports
    // only the line number.
    EXPECT_EQ(to_lower_full(c.text), c.lower) << c.what;
  }
}

// In every row only the ASCII letters change. Invalid bytes are copied verbatim, and the valid
// text right after them is still lowered, so decoding resumes after a bad byte instead of
// swallowing what follows.
TEST(ToLowerFullTest, CopiesInvalidBytesUnchanged) {
  struct Case {
    const char* what;
    std::string_view text;
    std::string_view lower;
  };
  // The NUL row builds its views with an explicit length of 3, because a plain literal would end
  // the view at the NUL.
  const Case cases[] = {
      {"stray bytes",
       "A\xFF"
       "B\x80",
       "a\xFF"
       "b\x80"},
      {"truncated sequence before a letter",
       "\xC3"
       "A",
       "\xC3"
       "a"},
      {"truncated at the end", "A\xE2\x82", "a\xE2\x82"},
      {"overlong A is not lowered", "\xC1\x81", "\xC1\x81"},
      {"encoded surrogate",
       "\xED\xA0\x80"
       "Q",
       "\xED\xA0\x80"
       "q"},
      {"NUL kept", std::string_view("A\0B", 3), std::string_view("a\0b", 3)},
      {"valid after invalid", "\xFF\xC3\x89", "\xFF\xC3\xA9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_lower_full(c.text), c.lower) << c.what;
  }
}

}  // namespace
}  // namespace zintrel
