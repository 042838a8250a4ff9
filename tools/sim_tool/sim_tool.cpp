/*
 * Plays whichever system tool it was started as, for the simulated PC found from SystemRoot. run
 * derives the tool name and the PC root, appends one record of the call to the PC's tool-call log,
 * then tries each handler listed for that name until one returns an exit code. A call is recorded
 * before any handler runs, so unsupported command lines are logged as well. main flushes both
 * streams before passing the exit code on to leave_exit_code.
 */
#include "sim_tool.h"

#include <cstdio>

#include "common/json.h"
#include "common/json_write.h"
#include "common/utf.h"
#include "platform/arguments.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/sim/state/sim_exit_codes.h"
#include "platform/sim/state/sim_tools.h"

namespace zintrel::sim_tool {
namespace fs = std::filesystem;
namespace {

// Pairs a tool name with the handlers that answer its command lines.
struct ToolHandlers {
  std::string_view tool;
  std::span<const Handler> handlers;
};

// Every tool the tool runner can start, each with the handlers of the command lines the program
// sends it, tried in order; a command line that none of them takes is refused as unsupported.
std::vector<ToolHandlers> tool_table() {
  // "cmd" appears twice; run visits every entry whose name matches, so cmd_handlers are tried
  // before cmd_start_handlers.
  return {
      {"cmd", cmd_handlers()},
      {"sc", sc_handlers()},
      {"sfc", sfc_handlers()},
      {"dism", dism_handlers()},
      {"defrag", defrag_handlers()},
      {"schtasks", schtasks_handlers()},
      {"taskkill", taskkill_handlers()},
      {"shutdown", shutdown_handlers()},
      {"powercfg", powercfg_handlers()},
      {"ipconfig", ipconfig_handlers()},
      {"powershell", powershell_handlers()},
      {"nvidia-smi", nvidia_smi_handlers()},
      {"explorer", explorer_handlers()},
      {"cmd", cmd_start_handlers()},
  };
}

// "cmd" for ".../System32/cmd.exe".
std::string tool_name(const std::string& program) {
  // The filename is compared as written, so "CMD.EXE" stays "CMD.EXE" and matches no entry.
  std::string name = path_to_utf8(path_from_utf8(program).filename());
  // The size check keeps a bare ".exe" from becoming an empty name.
  if (name.size() > 4 && name.ends_with(".exe")) name.resize(name.size() - 4);
  return name;
}

// An unset variable becomes JSON null, which tells it apart from one set to an empty string.
Json optional_text(const std::optional<std::string>& text) { return text ? Json(*text) : Json(); }

// One JSON line per call in the PC's tool-call log (sim_tools.h): what the tests check of how
// the runner started the tool.
Status record_call(const ToolCall& call) {
  Json environment = Json::object();
  for (const char* name : {"PATH", "SystemRoot", "WINDIR", "PSModulePath"}) {
    environment[name] = optional_text(platform::get_env(name));
  }
  Json record = Json::object();
  record["tool"] = call.tool;
  record["arguments"] = call.arguments;
  record["environment"] = std::move(environment);
  std::error_code ec;
  // If the working folder cannot be read, it is recorded as null rather than failing the call.
  const fs::path working_folder = fs::current_path(ec);
  record["working_folder"] = ec ? Json() : Json(path_to_utf8(working_folder));
  auto line = write_json(record, JsonLayout::compact);
  if (!line.ok()) return Fail(line.error());
  // One write in append mode: lines of calls running at the same time do not interleave.
  auto file =
      platform::File::open(platform::sim::tool_calls_log(call.root),
                           {platform::Access::append, platform::Disposition::open_or_create});
  // A log that cannot be opened or written fails the whole call, and run exits 1 before trying any
  // handler.
  if (!file.ok()) return Fail(file.error().text());
  if (auto written = file->write_all(*line + "\n"); !written.ok()) {
    return Fail(written.error().text());
  }
  return Ok();
}

int run(int argc, char** argv) {
  const auto arguments = platform::command_line_arguments(argc, argv);
  // An empty list has no program path to take the tool name from.
  if (!arguments || arguments->empty()) {
    print_error("sim tool: the command line is not valid Unicode\n");
    return 1;
  }
  ToolCall call;
  call.tool = tool_name(arguments->front());
  call.arguments.assign(arguments->begin() + 1, arguments->end());
  const auto system_root = platform::get_env("SystemRoot");
  if (!system_root || system_root->empty()) {
    print_error(call.tool + ": SystemRoot is not set\n");
    return 1;
  }
  // For "/pc/Windows/" there is no filename, so the trailing separator is dropped first; then
  // "/pc/Windows" gives the root "/pc".
  fs::path windows = path_from_utf8(*system_root);
  if (!windows.has_filename()) windows = windows.parent_path();
  call.root = windows.parent_path();
  if (auto recorded = record_call(call); !recorded.ok()) {
    print_error(call.tool + ": could not record the call: " + recorded.error() + "\n");
    return 1;
  }
  for (const ToolHandlers& entry : tool_table()) {
    if (entry.tool != call.tool) continue;
    // The first handler that returns a value decides the exit code. A handler returning nullopt
    // has printed nothing, so trying the next one is harmless.
    for (const Handler handler : entry.handlers) {
      if (const auto exit_code = handler(call)) return *exit_code;
    }
  }
  print_error(call.tool + ": unsupported command line\n");
  return 1;
}

}  // namespace

void print_output(std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stdout); }

void print_error(std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stderr); }

std::string utf16le_output(std::string_view text) {
  // Text that is not valid UTF-8 gives an empty string, so nothing is printed.
  const std::vector<std::uint8_t> bytes =
      utf8_to_utf16le(text, NulTerminator::omit).value_or(std::vector<std::uint8_t>());
  return std::string(bytes.begin(), bytes.end());
}

std::string read_all_input() {
  std::string input;
  char buffer[64 * 1024];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) input.append(buffer, got);
  return input;
}

}  // namespace zintrel::sim_tool

int main(int argc, char** argv) {
  const int exit_code = zintrel::sim_tool::run(argc, argv);
  // Flushing here makes all printed output reach the streams before leave_exit_code runs.
  std::fflush(stdout);
  std::fflush(stderr);
  zintrel::platform::sim::leave_exit_code(exit_code);
  return exit_code;
}
