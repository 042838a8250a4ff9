#include "commands/command_table.h"

#include <algorithm>
#include <array>

#include "commands/cleanup_commands.h"
#include "commands/log_commands.h"
#include "commands/tweak_commands.h"

namespace zintrel {
namespace {

constexpr CommandMode kSync = CommandMode::sync;
constexpr CommandMode kAsync = CommandMode::async;

constexpr std::array kCommands{
    CommandEntry{"apply_tweak", kAsync, false, run_apply_tweak_command},
    CommandEntry{"apply_tweaks", kAsync, false, run_apply_tweaks_command},
    CommandEntry{"clear_audit_log", kAsync, false, run_clear_audit_log_command},
    CommandEntry{"clear_crash_reports", kAsync, false, run_clear_crash_reports_command},
    CommandEntry{"list_audit_log", kAsync, false, run_list_audit_log_command},
    CommandEntry{"list_cleanup_targets", kSync, true, run_list_cleanup_targets_command},
    CommandEntry{"list_crash_reports", kAsync, false, run_list_crash_reports_command},
    CommandEntry{"list_tweaks", kAsync, false, run_list_tweaks_command},
    CommandEntry{"rollback_tweak", kAsync, false, run_rollback_tweak_command},
    CommandEntry{"rollback_tweaks", kAsync, false, run_rollback_tweaks_command},
    CommandEntry{"scan_relevant_ids", kAsync, true, run_scan_relevant_ids_command},
};

constexpr bool by_name(const CommandEntry& a, const CommandEntry& b) { return a.name < b.name; }

// Lookup is a binary search; keep the table in order when adding a command.
static_assert(std::adjacent_find(kCommands.begin(), kCommands.end(),
                                 [](const CommandEntry& a, const CommandEntry& b) {
                                   return !by_name(a, b);
                                 }) == kCommands.end(),
              "command table must be sorted by name without repeats");

}  // namespace

std::span<const CommandEntry> command_table() { return kCommands; }

const CommandEntry* find_command(std::string_view name) {
  const auto it = std::lower_bound(
      kCommands.begin(), kCommands.end(), name,
      [](const CommandEntry& entry, std::string_view wanted) { return entry.name < wanted; });
  if (it == kCommands.end() || it->name != name) return nullptr;
  return &*it;
}

}  // namespace zintrel
