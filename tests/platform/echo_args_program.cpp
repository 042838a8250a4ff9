// The child the process tests start. The first argument picks what it does:
//   args A B ...   prints each further argument on a line of its own
//   hex A B ...    the same, each argument's bytes in hex (for arguments holding line breaks)
//   stdin          copies its standard input to standard output and to standard error
//   env NAME ...   prints "NAME=value", or "NAME unset", for each name
//   cwd            prints its working folder
//   exit N         ends with exit code N
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "common/utf.h"
#include "platform/arguments.h"
#include "platform/environment.h"
#include "support/hex.h"

namespace {

using zintrel::testing::hex;

// The tests compare bytes; the C runtime's text mode on Windows would turn "\n" into "\r\n".
void use_binary_standard_streams() {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
}

void print_line(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

void copy_input() {
  char buffer[64 * 1024];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
    std::fwrite(buffer, 1, got, stdout);
    std::fwrite(buffer, 1, got, stderr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  use_binary_standard_streams();
  const auto arguments = zintrel::platform::command_line_arguments(argc, argv);
  if (!arguments || arguments->size() < 2) return 120;
  const std::string& mode = (*arguments)[1];
  const std::vector<std::string> rest(arguments->begin() + 2, arguments->end());
  if (mode == "args") {
    for (const auto& argument : rest) print_line(argument);
  } else if (mode == "hex") {
    for (const auto& argument : rest) print_line(hex(argument));
  } else if (mode == "stdin") {
    copy_input();
  } else if (mode == "env") {
    for (const auto& name : rest) {
      const auto value = zintrel::platform::get_env(name);
      print_line(value ? name + "=" + *value : name + " unset");
    }
  } else if (mode == "cwd") {
    print_line(zintrel::path_to_utf8(std::filesystem::current_path()));
  } else if (mode == "exit" && rest.size() == 1) {
    return std::atoi(rest[0].c_str());
  } else {
    return 121;
  }
  std::fflush(stdout);
  return 0;
}
