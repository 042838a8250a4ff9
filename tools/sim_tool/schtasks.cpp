// schtasks.exe, as far as the program uses it: the CSV listing, one task's query and its XML,
// /change with /enable or /disable, and /create and /delete of a logon task, on the tasks of
// scheduled-tasks.json. Standard output is UTF-16LE, as Windows' schtasks writes it to a pipe;
// errors go to standard error with exit code 1, as Windows' do.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "common/text.h"
#include "platform/process.h"
#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_scheduled_tasks.h"
#include "sim_tool.h"

namespace zintrel::sim_tool {
namespace {

namespace sim = platform::sim;

// Windows' messages; refuse writes them to standard error as they are, not in UTF-16LE.
constexpr char kNotFound[] = "ERROR: The system cannot find the file specified.\r\n";
constexpr char kAccessDenied[] = "ERROR: Access is denied.\r\n";

// Only standard output is converted to UTF-16LE; refuse writes errors unconverted.
void print_utf16(std::string_view text) { print_output(utf16le_output(text)); }

// Every refusal in this file exits with 1.
int refuse(std::string_view message) {
  print_error(message);
  return 1;
}

// Options and values compare ignoring ASCII case, so "/QUERY" and "csv" match too.
bool is_option(std::string_view argument, std::string_view option) {
  return equals_ignoring_ascii_case(argument, option);
}

std::string text_of(const Json& task, const char* key) {
  const auto it = task.find(key);
  return it != task.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool flag_of(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

// Repairs the shape in place: a non-object state becomes an empty object and a missing or
// non-array "tasks" becomes an empty array, so callers can iterate and push_back without checks;
// under with_tasks the repair is part of the stored change.
Json& tasks_of(Json& state) {
  if (!state.is_object()) state = Json::object();
  Json& tasks = state["tasks"];
  if (!tasks.is_array()) tasks = Json::array();
  return tasks;
}

// The task at `name`, compared as Windows compares task paths; tasks.end() when there is none.
Json::iterator find_task(Json& tasks, std::string_view name) {
  // Only the wanted name is normalized; stored paths are compared as stored, ignoring case, so
  // they must already be normalized, as create_task stores them.
  const std::string wanted = sim::normalized_task_path(name);
  return std::find_if(tasks.begin(), tasks.end(), [&](const Json& task) {
    return equals_ignoring_ascii_case(text_of(task, "path"), wanted);
  });
}

// "\\Tools\\Logon" gives "Logon"; a path with no backslash comes back whole.
std::string last_part(const std::string& path) {
  const auto slash = path.find_last_of('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "\\Tools\\Logon" gives "\\Tools"; "\\Logon", with its only backslash first, and a path with none
// both give "\\".
std::string folder_of(const std::string& path) {
  const auto slash = path.find_last_of('\\');
  return slash == std::string::npos || slash == 0 ? "\\" : path.substr(0, slash);
}

// Only an explicit boolean false shows Disabled; a missing or non-boolean "enabled" shows Ready.
std::string status_of(const Json& task) {
  const auto it = task.find("enabled");
  return it != task.end() && it->is_boolean() && !it->get<bool>() ? "Disabled" : "Ready";
}

// Wraps in quotes and doubles each inner quote: a"b becomes "a""b".
std::string csv_field(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// Pads with spaces up to width; longer text is kept whole, never cut.
std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// Runs `change` on the task list under the state's lock; gives the exit code it chose. A change
// by a process without elevation is refused when the PC or the task asks for an elevated caller.
int with_tasks(const ToolCall& call, const std::function<int(Json& state, Json& tasks)>& change) {
  // Starts at 0 so that if update_state fails without running the change, its error is still
  // reported below.
  int exit_code = 0;
  auto updated = sim::update_state(call.root, sim::kScheduledTasksState, [&](Json& state) {
    exit_code = change(state, tasks_of(state));
    // A refusal returns Fail so update_state is told nothing changed; its message is already
    // printed.
    return exit_code == 0 ? Ok() : Fail("unchanged");
  });
  // Exit code 0 with a failed update means the change never ran or succeeded but the state could
  // not be read or stored; that is reported with code 1.
  if (!updated.ok() && exit_code == 0) return refuse("ERROR: " + updated.error() + "\r\n");
  return exit_code;
}

bool may_change(const Json& state, const Json& task) {
  // An elevated process may always change; otherwise a true "refuse_unelevated" on the state or a
  // true "admin_only" on the task refuses.
  if (platform::is_process_elevated()) return true;
  return !flag_of(state, "refuse_unelevated") && !flag_of(task, "admin_only");
}

// /query /fo CSV /nh: every task, one CSV line each, folder by folder as Windows lists them.
std::optional<int> query_csv(const ToolCall& call) {
  const auto& args = call.arguments;
  if (args.size() != 4 || !is_option(args[0], "/query") || !is_option(args[1], "/fo") ||
      !is_option(args[2], "CSV") || !is_option(args[3], "/nh")) {
    return std::nullopt;
  }
  auto state = sim::read_state(call.root, sim::kScheduledTasksState);
  if (!state.ok()) return refuse("ERROR: " + state.error() + "\r\n");
  std::vector<const Json*> tasks;
  for (const Json& task : tasks_of(*state)) tasks.push_back(&task);
  // Sorts by folder only, in lower case, and stably, so tasks in one folder keep their file order:
  // "\\b\\x", "\\A\\y", "\\a\\z" list as "\\A\\y", "\\a\\z", "\\b\\x".
  std::stable_sort(tasks.begin(), tasks.end(), [](const Json* a, const Json* b) {
    return ascii_lower(folder_of(text_of(*a, "path"))) <
           ascii_lower(folder_of(text_of(*b, "path")));
  });
  std::string out;
  for (const Json* task : tasks) {
    // The second column, the next run time, is always "N/A".
    out += csv_field(text_of(*task, "path")) + "," + csv_field("N/A") + "," +
           csv_field(status_of(*task)) + "\r\n";
  }
  print_utf16(out);
  return 0;
}

// /query /tn <name> [/xml]
std::optional<int> query_task(const ToolCall& call) {
  const auto& args = call.arguments;
  // A fourth argument is accepted only as /xml; four arguments ending in anything else are not
  // this handler's.
  const bool xml = args.size() == 4 && is_option(args[3], "/xml");
  if ((args.size() != 3 && !xml) || !is_option(args[0], "/query") || !is_option(args[1], "/tn")) {
    return std::nullopt;
  }
  auto state = sim::read_state(call.root, sim::kScheduledTasksState);
  if (!state.ok()) return refuse("ERROR: " + state.error() + "\r\n");
  Json& tasks = tasks_of(*state);
  const auto task = find_task(tasks, args[2]);
  if (task == tasks.end()) return refuse(kNotFound);
  if (xml) {
    print_utf16(sim::scheduled_task_xml(*task));
    return 0;
  }
  const std::string path = text_of(*task, "path");
  // Each header and value is padded one wider than its ruler of '=' plus the space after it, so
  // columns line up; a name over 40 characters pushes the later columns right, since padded never
  // cuts.
  print_utf16("\r\nFolder: " + folder_of(path) + "\r\n" + padded("TaskName", 41) +
              padded("Next Run Time", 23) + padded("Status", 15) + "\r\n" + std::string(40, '=') +
              " " + std::string(22, '=') + " " + std::string(15, '=') + "\r\n" +
              padded(last_part(path), 41) + padded("N/A", 23) + padded(status_of(*task), 15) +
              "\r\n");
  return 0;
}

// /change /tn <name> /enable | /disable
std::optional<int> change_task(const ToolCall& call) {
  const auto& args = call.arguments;
  if (args.size() != 4 || !is_option(args[0], "/change") || !is_option(args[1], "/tn")) {
    return std::nullopt;
  }
  const bool enable = is_option(args[3], "/enable");
  // A fourth argument other than /enable or /disable leaves the call to other handlers.
  if (!enable && !is_option(args[3], "/disable")) return std::nullopt;
  return with_tasks(call, [&](Json& state, Json& tasks) {
    const auto task = find_task(tasks, args[2]);
    if (task == tasks.end()) return refuse(kNotFound);
    // The lookup comes before the elevation check, so a missing task reports not found even where
    // changing would be refused.
    if (!may_change(state, *task)) return refuse(kAccessDenied);
    (*task)["enabled"] = enable;
    // The message repeats the name as given, not the stored normalized path.
    print_utf16("SUCCESS: The parameters of scheduled task \"" + args[2] +
                "\" have been changed.\r\n");
    return 0;
  });
}

// The program part of a /tr command line (quotes kept, as Windows keeps them) and the rest.
std::pair<std::string, std::string> split_task_run(const std::string& text) {
  // "\"C:\\A B\\x.exe\" --tray" gives "\"C:\\A B\\x.exe\"" and "--tray"; an unclosed quote makes
  // the whole text the program; unquoted text splits at the first space, and with none, npos
  // clamps to the size, giving the whole text and an empty rest.
  std::size_t end = 0;
  if (text.starts_with('"')) {
    const auto close = text.find('"', 1);
    end = close == std::string::npos ? text.size() : close + 1;
  } else {
    end = std::min(text.find(' '), text.size());
  }
  return {text.substr(0, end),
          std::string(trim_ascii_whitespace(std::string_view(text).substr(end)))};
}

// /create [/f] /tn <name> /tr <command> /sc onlogon [/delay <mmmm:ss>] [/rl LIMITED|HIGHEST]
std::optional<int> create_task(const ToolCall& call) {
  const auto& args = call.arguments;
  if (args.empty() || !is_option(args[0], "/create")) return std::nullopt;
  bool force = false;
  std::optional<std::string> name, task_run, schedule, delay, run_level;
  // Each option but /f takes the next argument as its value; an option with no value after it, an
  // unknown option, or one given twice makes the call not this handler's.
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (is_option(args[i], "/f")) {
      force = true;
      continue;
    }
    if (i + 1 >= args.size()) return std::nullopt;
    std::optional<std::string>* slot = is_option(args[i], "/tn")      ? &name
                                       : is_option(args[i], "/tr")    ? &task_run
                                       : is_option(args[i], "/sc")    ? &schedule
                                       : is_option(args[i], "/delay") ? &delay
                                       : is_option(args[i], "/rl")    ? &run_level
                                                                      : nullptr;
    if (slot == nullptr || slot->has_value()) return std::nullopt;
    *slot = args[++i];
  }
  // /sc must be onlogon in any case; /delay's value is not checked here.
  if (!name || !task_run || !schedule || !is_option(*schedule, "onlogon")) return std::nullopt;
  // Unlike the shape checks, a bad /rl value is answered with an error and exit 1 instead of being
  // passed on.
  if (run_level && !is_option(*run_level, "LIMITED") && !is_option(*run_level, "HIGHEST")) {
    return refuse("ERROR: Invalid value for /RL option.\r\n");
  }
  return with_tasks(call, [&](Json& state, Json& tasks) {
    // Replacing needs /f; then the existing task's own "admin_only" is checked, while a new task
    // is checked against an empty object, so only the state's "refuse_unelevated" applies to it.
    const auto existing = find_task(tasks, *name);
    if (existing != tasks.end() && !force) {
      return refuse("ERROR: Cannot create a file when that file already exists.\r\n");
    }
    if (!may_change(state, existing == tasks.end() ? Json::object() : *existing)) {
      return refuse(kAccessDenied);
    }
    const auto [program, arguments] = split_task_run(*task_run);
    // The stored path is normalized, as find_task needs; "task_run" keeps the whole /tr text
    // beside the split command and arguments.
    Json task{{"path", sim::normalized_task_path(*name)},
              {"author", sim::user_name(call.root).value_or("User")},
              {"command", program},
              {"enabled", true},
              {"triggers", Json::array({"logon"})},
              {"run_level", run_level && is_option(*run_level, "HIGHEST") ? "HighestAvailable"
                                                                          : "LeastPrivilege"},
              {"task_run", *task_run},
              {"schedule", *schedule}};
    if (!arguments.empty()) task["arguments"] = arguments;
    if (delay) {
      task["create_delay"] = *delay;
      // mmmm:ss, as /delay takes it, becomes the trigger's duration
      const auto colon = delay->find(':');
      // Only minutes count and seconds are dropped: "0002:30" gives "PT2M", and a value without a
      // colon, or with non-digits before it, gives "PT0M".
      const int minutes =
          colon == std::string::npos ? 0 : std::atoi(delay->substr(0, colon).c_str());
      task["delay"] = "PT" + std::to_string(minutes) + "M";
    }
    if (run_level) task["create_run_level"] = *run_level;
    // A forced create overwrites the task where it stands in the list; a new task goes at the end.
    if (existing != tasks.end()) {
      *existing = std::move(task);
    } else {
      tasks.push_back(std::move(task));
    }
    print_utf16("SUCCESS: The scheduled task \"" + *name + "\" has successfully been created.\r\n");
    return 0;
  });
}

// /delete /f /tn <name>
std::optional<int> delete_task(const ToolCall& call) {
  // /f is part of the required shape, so a delete without it is not this handler's.
  const auto& args = call.arguments;
  if (args.size() != 4 || !is_option(args[0], "/delete") || !is_option(args[1], "/f") ||
      !is_option(args[2], "/tn")) {
    return std::nullopt;
  }
  return with_tasks(call, [&](Json& state, Json& tasks) {
    const auto task = find_task(tasks, args[3]);
    if (task == tasks.end()) return refuse(kNotFound);
    if (!may_change(state, *task)) return refuse(kAccessDenied);
    tasks.erase(task);
    print_utf16("SUCCESS: The scheduled task \"" + args[3] + "\" was successfully deleted.\r\n");
    return 0;
  });
}

// query_csv and query_task both start with /query but differ in the second argument, so no call
// matches both.
constexpr Handler kSchtasksHandlers[] = {query_csv, query_task, change_task, create_task,
                                         delete_task};

}  // namespace

std::span<const Handler> schtasks_handlers() { return kSchtasksHandlers; }

}  // namespace zintrel::sim_tool
