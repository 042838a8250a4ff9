/*
 * Runs one script through the system tool runner with the arguments powershell_arguments builds,
 * and turns captured output bytes into trimmed text.
 */
#include "special_tweaks/powershell_run.h"

#include "common/text.h"
#include "system_tools/system_tool.h"
#include "system_tools/tool_output.h"

namespace zintrel {

Result<ToolOutput> run_powershell_script(std::string_view script) {
  return system_tool_output("powershell", powershell_arguments(script));
}

std::string powershell_text(std::string_view bytes) {
  return std::string(trim_ascii_whitespace(decode_tool_output(bytes)));
}

}  // namespace zintrel
