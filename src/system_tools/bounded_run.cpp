#include "system_tools/bounded_run.h"

#include <future>
#include <thread>

namespace zintrel {

Result<ToolOutput> system_tool_output_within(std::string_view name,
                                             const std::vector<std::string>& arguments,
                                             std::chrono::milliseconds limit) {
  auto tool = spawn_system_tool(
      name, arguments,
      {platform::ChildStream::empty, platform::ChildStream::piped, platform::ChildStream::empty});
  if (!tool.ok()) return Fail(std::move(tool).error());

  // The reader ends when the child's end of the pipe closes: when it exits, or is ended below.
  platform::PipeEnd output = std::move(tool->standard_output());
  std::packaged_task<SysResult<std::string>()> read_all([&output] { return output.read_to_end(); });
  std::future<SysResult<std::string>> read = read_all.get_future();
  std::thread reader(std::move(read_all));

  const bool in_time = read.wait_for(limit) == std::future_status::ready;
  if (!in_time) (void)tool->kill();
  SysResult<std::int32_t> code = tool->wait();
  reader.join();
  if (!in_time) {
    return Fail(std::string(name) + " did not finish within " + std::to_string(limit.count()) +
                " ms");
  }
  SysResult<std::string> bytes = read.get();
  if (!bytes.ok()) return Fail(bytes.error().text());
  if (!code.ok()) return Fail(code.error().text());
  return ToolOutput{*code, std::move(*bytes), {}};
}

}  // namespace zintrel
