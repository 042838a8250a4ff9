// Emptying the Windows DNS resolver cache with ipconfig /flushdns. Needs no administrator
// rights; nothing is recorded in the audit log.
#pragma once

#include <string>

#include "common/json_write.h"
#include "common/result.h"

namespace zintrel {

struct DnsFlushResult {
  bool success = true;  // always true: a failed flush is an error text instead
  std::string detail;   // ipconfig's last non-empty line, or "DNS cache flushed."
  friend bool operator==(const DnsFlushResult&, const DnsFlushResult&) = default;
};

// {success, detail}.
Json serialize_dns_flush_result(const DnsFlushResult& result);

// Errors: "could not run ipconfig: " and the cause; "ipconfig reported an error: " and the last
// non-empty line of its standard output ("exit code <n>" when it printed none).
[[nodiscard]] Result<DnsFlushResult> flush_dns_cache();

}  // namespace zintrel
