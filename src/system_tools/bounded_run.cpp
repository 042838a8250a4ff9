/*
 * Runs a system tool with a deadline and collects its standard output and, when asked, its
 * standard error. A PipeReader drains each piped stream on its own thread. The caller waits on the
 * readers up to the deadline and ends the tool if any reader is not done. It then waits for the
 * exit and joins the readers.
 */
#include "system_tools/bounded_run.h"

#include <future>
#include <optional>
#include <thread>

namespace zintrel {
namespace {

// Reads one of the child's outputs on a thread of its own until the child's end closes: when it
// exits, or is ended.
class PipeReader {
 public:
  explicit PipeReader(platform::PipeEnd pipe) : pipe_(std::move(pipe)) {
    // The task is built after pipe_ is moved in, since the lambda reads it through this; the
    // future is taken before the task moves to the thread.
    std::packaged_task<SysResult<std::string>()> read_all([this] { return pipe_.read_to_end(); });
    result_ = read_all.get_future();
    thread_ = std::thread(std::move(read_all));
  }
  PipeReader(const PipeReader&) = delete;
  PipeReader& operator=(const PipeReader&) = delete;
  ~PipeReader() {
    if (thread_.joinable()) thread_.join();
  }

  bool done_by(std::chrono::steady_clock::time_point deadline) const {
    return result_.wait_until(deadline) == std::future_status::ready;
  }
  // Once the child has ended.
  SysResult<std::string> bytes() {
    thread_.join();
    return result_.get();
  }

 private:
  platform::PipeEnd pipe_;
  std::future<SysResult<std::string>> result_;
  std::thread thread_;
};

}  // namespace

Result<ToolOutput> system_tool_output_within(std::string_view name,
                                             const std::vector<std::string>& arguments,
                                             std::chrono::milliseconds limit,
                                             ToolErrorOutput error_output) {
  const bool keep_errors = error_output == ToolErrorOutput::kept;
  auto tool = spawn_system_tool(
      name, arguments,
      {platform::ChildStream::empty, platform::ChildStream::piped,
       keep_errors ? platform::ChildStream::piped : platform::ChildStream::empty});
  if (!tool.ok()) return Fail(std::move(tool).error());

  const auto deadline = std::chrono::steady_clock::now() + limit;
  PipeReader output(std::move(tool->standard_output()));
  std::optional<PipeReader> errors;
  if (keep_errors) errors.emplace(std::move(tool->standard_error()));

  // Both readers share one deadline, so the second only gets the time the first left.
  const bool in_time = output.done_by(deadline) && (!errors || errors->done_by(deadline));
  if (!in_time) (void)tool->kill();
  SysResult<std::int32_t> code = tool->wait();
  SysResult<std::string> stdout_bytes = output.bytes();
  // Stays an empty success when standard error was not kept.
  SysResult<std::string> stderr_bytes = std::string();
  if (errors) stderr_bytes = errors->bytes();
  // A timeout is reported before any read or wait error, and only after the ended tool has been
  // waited for and the readers joined.
  if (!in_time) {
    return Fail(std::string(name) + " did not finish within " + std::to_string(limit.count()) +
                " ms");
  }
  if (!stdout_bytes.ok()) return Fail(stdout_bytes.error().text());
  if (!stderr_bytes.ok()) return Fail(stderr_bytes.error().text());
  if (!code.ok()) return Fail(code.error().text());
  return ToolOutput{*code, std::move(*stdout_bytes), std::move(*stderr_bytes)};
}

}  // namespace zintrel
