// The second process of the registry tests: given a key path under HKCU, a value name and a
// text, prints the value's text as this process finds it ("<absent>" when missing), then writes
// the new text.
#include <cstdio>
#include <string>

#include "platform/arguments.h"
#include "registry/registry_access.h"

int main(int argc, char** argv) {
  using namespace zintrel;
  const auto arguments = platform::command_line_arguments(argc, argv);
  if (!arguments || arguments->size() != 4) {
    std::fputs("usage: registry_peer_program <key path> <value name> <text>", stderr);
    return 2;
  }
  const std::string& path = (*arguments)[1];
  const std::string& name = (*arguments)[2];
  auto before = read_registry_value(platform::RegistryHive::current_user, path, name);
  if (!before.ok()) {
    std::fputs(before.error().c_str(), stderr);
    return 1;
  }
  const RegistryValue::Str* text = *before ? (*before)->as_str() : nullptr;
  std::fputs(!*before ? "<absent>" : text ? text->value.c_str() : "<not text>", stdout);
  auto written = write_registry_value_verified(platform::RegistryHive::current_user, path, name,
                                               RegistryValue::str((*arguments)[3]));
  if (!written.ok()) {
    std::fputs(written.error().c_str(), stderr);
    return 1;
  }
  return 0;
}
