/*
 * Runs ipconfig /flushdns and turns its exit code and last printed line into either a result or an
 * error text; the JSON form copies both fields as they are.
 */
#include "sysrepair/dns_flush.h"

#include "common/json.h"
#include "system_tools/tool_output.h"
#include "system_tools/tool_runner.h"

namespace zintrel {

Json serialize_dns_flush_result(const DnsFlushResult& result) {
  Json out = Json::object();
  out["success"] = result.success;
  out["detail"] = result.detail;
  return out;
}

Result<DnsFlushResult> flush_dns_cache() {
  auto output = system_tool_output("ipconfig", {"/flushdns"});
  if (!output.ok()) return Fail("could not run ipconfig: " + output.error());
  // The line is taken before the exit code is checked because both the error text and the success
  // detail use it.
  std::optional<std::string> line = last_output_line(output->stdout_bytes);
  if (output->exit_code != 0) {
    return Fail("ipconfig reported an error: " +
                line.value_or("exit code " + std::to_string(output->exit_code)));
  }
  return DnsFlushResult{true, line.value_or("DNS cache flushed.")};
}

}  // namespace zintrel
