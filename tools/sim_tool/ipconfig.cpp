// ipconfig.exe /flushdns: flushes nothing on the simulated PC, and reports success or, when the
// settings say so, the failure Windows' ipconfig prints on its standard output.
#include "common/json.h"
#include "maintenance_tools.h"
#include "sim_tool.h"

namespace zintrel::sim_tool {
namespace {

std::optional<int> run_flushdns(const ToolCall& call) {
  if (call.arguments.size() != 1 || call.arguments[0] != "/flushdns") return std::nullopt;
  const Json settings = maintenance_settings(call);
  const auto section = settings.find("ipconfig");
  const bool fails =
      section != settings.end() && section->is_object() && section->value("flush_fails", false);
  print_now("\r\nWindows IP Configuration\r\n\r\n");
  if (fails) {
    print_now("Could not flush the DNS Resolver Cache: Function failed during execution.\r\n");
    return 1;
  }
  print_now("Successfully flushed the DNS Resolver Cache.\r\n");
  return 0;
}

constexpr Handler kIpconfigHandlers[] = {run_flushdns};

}  // namespace

std::span<const Handler> ipconfig_handlers() { return kIpconfigHandlers; }

}  // namespace zintrel::sim_tool
