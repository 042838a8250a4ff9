// The five rows of the registry-group table.
#include "catalog/registry_group_table.h"

#include <array>

namespace zintrel {
namespace {

// Short names for the two hives. The anonymous namespace gives them internal linkage, so the tweak
// table's file can define the same names without a clash.
constexpr platform::RegistryHive kHklm = platform::RegistryHive::local_machine;
constexpr platform::RegistryHive kHkcu = platform::RegistryHive::current_user;

using Table = std::array<RegistryGroupTweak, 5>;

// Built on first use (thread-safe) and never destroyed, like the registry tweak table.
const Table& table() {
  // Each row owns a std::vector, so the table cannot be constexpr. It is built on the heap once,
  // under the language's thread-safe static initialisation, and never deleted. That keeps the
  // vectors' storage and every handed-out address valid. The two HKLM rows come first, then the
  // three HKCU rows, holding 4, 3, 2, 3 and 2 values.
  static const Table* const rows = new Table{{
      {.id = "games_task_priority",
       .hive = kHklm,
       .key_path = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile\\"
                   "Tasks\\Games",
       .values = {{"GPU Priority", RegistryValue::dword(8)},
                  {"Priority", RegistryValue::dword(6)},
                  {"Scheduling Category", RegistryValue::str("High")},
                  {"SFIO Priority", RegistryValue::str("High")}},
       .kind_noun = "game priority"},
      {.id = "disable_activity_history",
       .hive = kHklm,
       .key_path = "SOFTWARE\\Policies\\Microsoft\\Windows\\System",
       .values = {{"EnableActivityFeed", RegistryValue::dword(0)},
                  {"PublishUserActivities", RegistryValue::dword(0)},
                  {"UploadUserActivities", RegistryValue::dword(0)}},
       .kind_noun = "activity history"},
      {.id = "disable_typing_personalization",
       .hive = kHkcu,
       .key_path = "SOFTWARE\\Microsoft\\InputPersonalization",
       .values = {{"RestrictImplicitTextCollection", RegistryValue::dword(1)},
                  {"RestrictImplicitInkCollection", RegistryValue::dword(1)}},
       .kind_noun = "typing personalization"},
      // Windows keeps the mouse and keyboard settings as texts, so they are written as REG_SZ.
      {.id = "reduce_input_lag",
       .hive = kHkcu,
       .key_path = "Control Panel\\Mouse",
       .values = {{"MouseSpeed", RegistryValue::str("0")},
                  {"MouseThreshold1", RegistryValue::str("0")},
                  {"MouseThreshold2", RegistryValue::str("0")}},
       .kind_noun = "input lag reduction"},
      {.id = "reduce_keyboard_delay",
       .hive = kHkcu,
       .key_path = "Control Panel\\Keyboard",
       .values = {{"KeyboardDelay", RegistryValue::str("0")},
                  {"KeyboardSpeed", RegistryValue::str("31")}},
       .kind_noun = "keyboard delay"},
  }};
  return *rows;
}

}  // namespace

// The span views the heap array directly, so callers see the same five elements at the same
// addresses on every call.
std::span<const RegistryGroupTweak> registry_group_table() { return table(); }

const RegistryGroupTweak* find_registry_group_tweak(std::string_view id) {
  for (const RegistryGroupTweak& row : table()) {
    // The loop binds each row by reference, so this is the address of the table element itself.
    // The first exact, case-sensitive match in table order wins.
    if (row.id == id) return &row;
  }
  // No row carries this id, so callers must test for nullptr before use.
  return nullptr;
}

}  // namespace zintrel
