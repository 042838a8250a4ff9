// Outside text placed in a PowerShell script stays one single-quoted literal.
#include "system_tools/powershell.h"

#include <gtest/gtest.h>

namespace zintrel {
namespace {

TEST(PowershellQuotingTest, DoublesEachOfTheFiveQuoteCharacters) {
  const struct {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"plain; text", "plain; text"},
      {"it's", "it''s"},
      {"\u2018a\u2019", "\u2018\u2018a\u2019\u2019"},
      {"\u201A\u201B", "\u201A\u201A\u201B\u201B"},
      {"''", "''''"},
      {"\u201C\u2017\"", "\u201C\u2017\""},  // look alike, but no single quotes
      {"bad \xFF byte '", "bad \xFF byte ''"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(escape_powershell_single_quotes(c.text), c.escaped);
    EXPECT_EQ(powershell_literal(c.text), std::string("'") + c.escaped + "'");
  }
}

}  // namespace
}  // namespace zintrel
