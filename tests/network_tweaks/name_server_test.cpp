// How an adapter's NameServer value reads as automatic or static DNS.
#include <gtest/gtest.h>

#include "special_tweaks/privacy_dns.h"

namespace zintrel {
namespace {

TEST(NameServerValueTest, BlankIsAutomaticAndAnySeparatorSplitsAStaticList) {
  const struct {
    const char* value;
    AdapterDnsConfig config;
  } cases[] = {
      {"", {true, {}}},
      {" \t\r\n", {true, {}}},
      {"\u3000", {true, {}}},
      {"\u00A0\u0085\u2028\u3000", {true, {}}},
      {"8.8.8.8,9.9.9.9", {false, {"8.8.8.8", "9.9.9.9"}}},
      {"8.8.8.8 9.9.9.9", {false, {"8.8.8.8", "9.9.9.9"}}},
      {"8.8.8.8;;9.9.9.9", {false, {"8.8.8.8", "9.9.9.9"}}},
      {" 010.000.0.1\t", {false, {"10.0.0.1"}}},
      {"8.8.8.8\u00A09.9.9.9", {false, {"8.8.8.8", "9.9.9.9"}}},
      {"\u20038.8.8.8\u3000,\u20299.9.9.9\u205F", {false, {"8.8.8.8", "9.9.9.9"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    auto config = parse_name_server_value(c.value);
    ASSERT_TRUE(config.ok()) << config.error();
    EXPECT_EQ(*config, c.config);
  }
}

// IPv6 addresses, host names, octets over 255 and addresses with other than four parts are
// unsupported. A value made only of separators, or one with more than 16 addresses, is invalid.
TEST(NameServerValueTest, RefusesWhatItCannotRestore) {
  std::string seventeen;
  for (int i = 1; i <= 17; ++i) seventeen += "10.0.0." + std::to_string(i) + ",";
  // The \xA0 case is split into two literals because a hex escape would otherwise swallow the 9
  // that follows it.
  const struct {
    std::string value;
    const char* error;
  } cases[] = {
      {"fe80::1", "The adapter has an unsupported DNS configuration"},
      {"8.8.8.8,dns.example", "The adapter has an unsupported DNS configuration"},
      {"256.1.1.1", "The adapter has an unsupported DNS configuration"},
      {"1.2.3", "The adapter has an unsupported DNS configuration"},
      {"1.2.3.4.5", "The adapter has an unsupported DNS configuration"},
      // Neither a zero-width space (not white space) nor a stray byte that would be a no-break
      // space in a legacy code page separates two addresses.
      {"8.8.8.8\u200B9.9.9.9", "The adapter has an unsupported DNS configuration"},
      {"8.8.8.8\xA0"
       "9.9.9.9",
       "The adapter has an unsupported DNS configuration"},
      {",;,", "Invalid DNS configuration"},
      {seventeen, "Invalid DNS configuration"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    auto config = parse_name_server_value(c.value);
    ASSERT_FALSE(config.ok());
    EXPECT_EQ(config.error(), c.error);
  }
  std::string sixteen = seventeen.substr(0, seventeen.rfind("10.0.0.17"));
  EXPECT_EQ(parse_name_server_value(sixteen).value().servers.size(), 16u);
}

}  // namespace
}  // namespace zintrel
