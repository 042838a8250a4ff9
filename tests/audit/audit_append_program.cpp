// Appends numbered audit entries as fast as it can, for the tests of several writers at once.
// Usage: audit_append_program <folder> <writer> <count>
#include <string>

#include "audit/audit_log.h"
#include "common/utf.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const auto folder = zintrel::path_from_utf8(argv[1]);
  const std::string writer = argv[2];
  const int count = std::stoi(argv[3]);
  for (int i = 0; i < count; ++i) {
    zintrel::append_audit_entry_to(folder,
                                   {1, "test-append", writer, false, true, std::to_string(i)});
  }
  return 0;
}
