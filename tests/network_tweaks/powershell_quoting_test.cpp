// Outside text placed in the network tweaks' scripts stays one single-quoted literal.
#include "special_tweaks/powershell_quoting.h"

#include <gtest/gtest.h>

#include "special_tweaks/network_scripts.h"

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

TEST(PowershellQuotingTest, ScriptsCarryEveryOutsideTextEscaped) {
  const std::string name = "a'b\u2019c";
  const std::string quoted = "'a''b\u2019\u2019c'";
  EXPECT_EQ(adapter_guid_script(name),
            "(Get-NetAdapter -Name " + quoted + " -ErrorAction Stop).InterfaceGuid.ToString()");
  EXPECT_EQ(adapter_dns_servers_script(name),
            "(Get-DnsClientServerAddress -InterfaceAlias " + quoted +
                " -AddressFamily IPv4 -ErrorAction Stop).ServerAddresses -join ','");
  EXPECT_EQ(set_adapter_dns_servers_script(name, {"1.1.1.1", "1'0"}),
            "Get-DnsClientServerAddress -InterfaceAlias " + quoted +
                " -AddressFamily IPv4 -ErrorAction Stop | Set-DnsClientServerAddress "
                "-ServerAddresses ('1.1.1.1','1''0') -ErrorAction Stop");
  EXPECT_EQ(reset_adapter_dns_servers_script(name),
            "Get-DnsClientServerAddress -InterfaceAlias " + quoted +
                " -AddressFamily IPv4 -ErrorAction Stop | Set-DnsClientServerAddress "
                "-ResetServerAddresses -ErrorAction Stop");
}

}  // namespace
}  // namespace zintrel
