// Outside text placed in the network tweaks' scripts stays one single-quoted literal.
#include "special_tweaks/network_scripts.h"

#include <gtest/gtest.h>

namespace zintrel {
namespace {

// Each script is built from a caller-supplied adapter name and, for the set script, server
// addresses. The test compares the exact PowerShell text, so any change to spacing or to parameter
// order in the builders must be made here too.
TEST(PowershellQuotingTest, ScriptsCarryEveryOutsideTextEscaped) {
  // The name holds both an ASCII apostrophe and U+2019, the right single quotation mark, so the
  // test covers two different quote characters.
  const std::string name = "a'b\u2019c";
  // Worked case: "a'b’c" becomes 'a''b’’c'. Each quote character is doubled and the whole name is
  // wrapped in single quotes.
  const std::string quoted = "'a''b\u2019\u2019c'";
  EXPECT_EQ(adapter_guid_script(name),
            "(Get-NetAdapter -Name " + quoted + " -ErrorAction Stop).InterfaceGuid.ToString()");
  EXPECT_EQ(adapter_dns_servers_script(name),
            "(Get-DnsClientServerAddress -InterfaceAlias " + quoted +
                " -AddressFamily IPv4 -ErrorAction Stop).ServerAddresses -join ','");
  // Each server address is quoted on its own in the same way: "1'0" becomes '1''0'. The quoted
  // addresses are joined by commas inside parentheses.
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
