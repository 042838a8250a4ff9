// The DNS cache flush with the simulated PC's ipconfig, through its command.
#include "sysrepair/dns_flush.h"

#include <gtest/gtest.h>

#include "drives/maintenance_fixture.h"

namespace zintrel {
namespace {

using DnsFlushTest = testing::MaintenanceTest;

// The default simulated ipconfig reports success. After set_tools gives it the flush_fails flag,
// the same command fails with the tool's own text after a fixed prefix.
TEST_F(DnsFlushTest, AnswersTheConfirmationOrFailsWithItsText) {
  EXPECT_EQ(call("flush_dns_cache"),
            testing::success(
                R"({"success":true,"detail":"Successfully flushed the DNS Resolver Cache."})"));
  // A flush is exactly one tool run, ipconfig with the /flushdns switch.
  EXPECT_EQ(tool_calls(), std::vector<std::string>{"ipconfig /flushdns"});
  set_tools({{"ipconfig", {{"flush_fails", true}}}});
  EXPECT_EQ(call("flush_dns_cache"),
            testing::failure("ipconfig reported an error: Could not flush the DNS Resolver Cache: "
                             "Function failed during execution."));
  EXPECT_TRUE(audit_log().empty()) << "a flush is not recorded";
}

}  // namespace
}  // namespace zintrel
