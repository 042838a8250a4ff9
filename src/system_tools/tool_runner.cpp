/*
 * Starts system tools from the command that system_tool_command prepares. spawn_system_tool moves
 * the environment and working folder into the spawn options and starts the child. The two helpers
 * build on it: one waits for the exit code, the other collects both outputs.
 */
#include "system_tools/tool_runner.h"

#include "system_tools/system_tool.h"

namespace zintrel {

Result<RunningTool> spawn_system_tool(std::string_view name,
                                      const std::vector<std::string>& arguments,
                                      ToolStreams streams) {
  auto command = system_tool_command(name, arguments);
  if (!command.ok()) return Fail(std::move(command).error());
  platform::SpawnOptions options;
  // Only the environment and working folder are moved out; the program and arguments are still
  // read from command below.
  options.environment = std::move(command->environment);
  options.working_folder = std::move(command->working_folder);
  options.streams = streams;
  auto child = platform::ChildProcess::spawn(command->program, command->arguments, options);
  if (!child.ok()) return Fail(child.error().text());
  return std::move(*child);
}

Result<std::int32_t> system_tool_status(std::string_view name,
                                        const std::vector<std::string>& arguments) {
  auto tool = spawn_system_tool(name, arguments, {});
  if (!tool.ok()) return Fail(std::move(tool).error());
  return to_text_result(tool->wait());
}

Result<ToolOutput> system_tool_output(std::string_view name,
                                      const std::vector<std::string>& arguments) {
  auto tool =
      spawn_system_tool(name, arguments, {ToolStream::empty, ToolStream::piped, ToolStream::piped});
  if (!tool.ok()) return Fail(std::move(tool).error());
  // communicate drains both pipes together, so a tool that fills one pipe while the other is
  // unread cannot stall the wait.
  auto outcome = tool->communicate();
  if (!outcome.ok()) return Fail(outcome.error().text());
  return ToolOutput{outcome->exit_code, std::move(outcome->standard_output),
                    std::move(outcome->standard_error)};
}

}  // namespace zintrel
