// A setup program for the installer tests: it reports where it runs from, with which arguments,
// by writing its own bytes to $ZINTREL_TEST_SETUP_REPORT.bytes and its path and arguments, one a
// line, to $ZINTREL_TEST_SETUP_REPORT (written last, so a test that sees it sees both).
#include <string>

#include "common/utf.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  using namespace zintrel;
  const auto report = platform::get_env("ZINTREL_TEST_SETUP_REPORT");
  auto self = platform::current_executable_path();
  if (!report || !self.ok()) return 1;
  auto bytes = platform::read_file(*self);
  if (!bytes.ok()) return 1;
  if (!platform::write_file(path_from_utf8(*report + ".bytes"), *bytes).ok()) return 1;
  std::string lines = path_to_utf8(*self) + "\n";
  for (int i = 1; i < argc; ++i) lines += std::string(argv[i]) + "\n";
  if (!platform::write_file(path_from_utf8(*report + ".tmp"), lines).ok()) return 1;
  return platform::replace_file(path_from_utf8(*report + ".tmp"), path_from_utf8(*report)).ok() ? 0
                                                                                                : 1;
}
