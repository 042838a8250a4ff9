// cmd.exe, as far as the program and its tests use it: "cmd /D /C <line>", or "cmd /D" reading
// lines from its input. A line is commands joined by "&", each optionally sent to the error
// stream with "1>&2"; %NAME% is replaced by the variable's value when it is set. Commands: echo
// <text>, exit [N], type <file>, cd.
#include <charconv>
#include <filesystem>
#include <string>

#include "common/command_line.h"
#include "common/text.h"
#include "common/utf.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "sim_tool.h"

namespace zintrel::sim_tool {
namespace fs = std::filesystem;
namespace {

enum class Verb { echo, exit, type, cd };

struct Command {
  Verb verb = Verb::echo;
  std::string operand;
  int exit_code = 0;  // of exit
  bool to_error = false;
};

struct Line {
  std::vector<Command> commands;
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string expand_variables(std::string_view line) {
  std::string expanded;
  std::size_t i = 0;
  while (i < line.size()) {
    const std::size_t close = line[i] == '%' ? line.find('%', i + 1) : std::string_view::npos;
    if (close != std::string_view::npos && close > i + 1) {
      if (auto value = platform::get_env(line.substr(i + 1, close - i - 1))) {
        expanded += *value;
        i = close + 1;
        continue;
      }
    }
    expanded += line[i++];
  }
  return expanded;
}

// Splits at "&" outside quotes; the "&" of a "1>&2" redirection does not split.
std::vector<std::string> split_commands(std::string_view line) {
  std::vector<std::string> parts(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') quoted = !quoted;
    if (c == '&' && !quoted && (i == 0 || line[i - 1] != '>')) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

// Takes a ">&2" or "1>&2" out of the command, leaving the blanks around it, as cmd does.
bool take_error_redirection(std::string& text) {
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (quoted || text.compare(i, 3, ">&2") != 0) continue;
    const bool numbered = i > 0 && text[i - 1] == '1' && (i == 1 || is_blank(text[i - 2]));
    text.erase(numbered ? i - 1 : i, numbered ? 4 : 3);
    return true;
  }
  return false;
}

std::optional<Command> parse_command(std::string_view original) {
  Command command;
  std::string text(original);
  command.to_error = take_error_redirection(text);
  std::string_view rest = text;
  while (!rest.empty() && (is_blank(rest.front()) || rest.front() == '@')) rest.remove_prefix(1);
  std::size_t word_end = 0;
  while (word_end < rest.size() && !is_blank(rest[word_end])) ++word_end;
  const std::string_view word = rest.substr(0, word_end);
  const std::string_view operand = rest.substr(std::min(word_end + 1, rest.size()));
  if (equals_ignoring_ascii_case(word, "echo") && word_end < rest.size()) {
    command.verb = Verb::echo;
    command.operand = std::string(operand);
  } else if (equals_ignoring_ascii_case(word, "exit")) {
    command.verb = Verb::exit;
    command.operand = std::string(trim_blanks(operand));
  } else if (equals_ignoring_ascii_case(word, "type") && !trim_blanks(operand).empty()) {
    command.verb = Verb::type;
    std::string_view file = trim_blanks(operand);
    if (file.size() >= 2 && file.front() == '"' && file.back() == '"') {
      file = file.substr(1, file.size() - 2);
    }
    command.operand = std::string(file);
  } else if (equals_ignoring_ascii_case(word, "cd") && trim_blanks(operand).empty()) {
    command.verb = Verb::cd;
  } else {
    return std::nullopt;
  }
  if (command.verb == Verb::exit && !command.operand.empty()) {
    const char* end = command.operand.data() + command.operand.size();
    const auto parsed = std::from_chars(command.operand.data(), end, command.exit_code);
    if (parsed.ec != std::errc() || parsed.ptr != end) return std::nullopt;
  }
  return command;
}

std::optional<Line> parse_line(std::string_view text) {
  Line line;
  for (const std::string& part : split_commands(expand_variables(text))) {
    if (trim_blanks(part).empty()) continue;
    auto command = parse_command(part);
    if (!command) return std::nullopt;
    line.commands.push_back(std::move(*command));
  }
  return line;
}

struct Outcome {
  int errorlevel = 0;
  bool exited = false;
};

void run_line(const Line& line, Outcome& outcome) {
  for (const Command& command : line.commands) {
    const auto print = command.to_error ? print_error : print_output;
    switch (command.verb) {
      case Verb::echo: print(command.operand + "\r\n"); break;
      case Verb::exit:
        outcome.errorlevel = command.exit_code;
        outcome.exited = true;
        return;
      case Verb::type:
        if (auto bytes = platform::read_file(path_from_utf8(command.operand)); bytes.ok()) {
          print(*bytes);
          outcome.errorlevel = 0;
        } else {
          print_error("The system cannot find the file specified.\r\n");
          outcome.errorlevel = 1;
        }
        break;
      case Verb::cd: {
        std::error_code ec;
        print(path_to_utf8(fs::current_path(ec)) + "\r\n");
        break;
      }
    }
  }
}

// The switches before /C that change nothing here.
std::size_t skip_switches(const std::vector<std::string>& arguments) {
  std::size_t i = 0;
  while (i < arguments.size() && (equals_ignoring_ascii_case(arguments[i], "/D") ||
                                  equals_ignoring_ascii_case(arguments[i], "/Q"))) {
    ++i;
  }
  return i;
}

// cmd /C takes the rest of its command line as one line, which the arguments give back when
// quoted again as Windows quotes them; an opening quote and the last quote are dropped.
std::optional<int> run_after_c(const ToolCall& call) {
  const std::size_t c = skip_switches(call.arguments);
  if (c >= call.arguments.size() || !equals_ignoring_ascii_case(call.arguments[c], "/C")) {
    return std::nullopt;
  }
  std::string text;
  for (std::size_t i = c + 1; i < call.arguments.size(); ++i) {
    append_windows_argument(text, call.arguments[i]);
  }
  if (!text.empty()) text.erase(0, 1);
  if (text.starts_with('"')) {
    text.erase(0, 1);
    if (const auto last = text.rfind('"'); last != std::string::npos) text.erase(last, 1);
  }
  const auto line = parse_line(text);
  if (!line) return std::nullopt;
  Outcome outcome;
  run_line(*line, outcome);
  return outcome.errorlevel;
}

// Without /C, cmd runs the lines of its input until "exit" or the input's end.
std::optional<int> run_from_input(const ToolCall& call) {
  if (skip_switches(call.arguments) != call.arguments.size()) return std::nullopt;
  const std::string input = read_all_input();
  Outcome outcome;
  std::size_t start = 0;
  while (start < input.size() && !outcome.exited) {
    std::size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    std::string_view text(input.data() + start, end - start);
    if (text.ends_with('\r')) text.remove_suffix(1);
    start = end + 1;
    if (const auto line = parse_line(text)) {
      run_line(*line, outcome);
    } else {
      print_error("cmd: unsupported command line\n");
      outcome.errorlevel = 1;
    }
  }
  return outcome.errorlevel;
}

constexpr Handler kCmdHandlers[] = {run_after_c, run_from_input};

}  // namespace

std::span<const Handler> cmd_handlers() { return kCmdHandlers; }

}  // namespace zintrel::sim_tool
