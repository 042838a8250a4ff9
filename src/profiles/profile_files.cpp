#include "profiles/profile_files.h"

#include "catalog/registry_tweak_table.h"
#include "common/unicode_props.h"
#include "common/utf.h"
#include "platform/files.h"

namespace zintrel {

namespace {

constexpr std::string_view kOwnLogicProfileIds[] = {
    "power_plan_performance",   "turbo_gaming",
    "reduce_input_lag",         "turbo_boost",
    "reduce_keyboard_delay",    "games_task_priority",
    "disable_activity_history", "disable_typing_personalization",
    "classic_context_menu",     "disable_windows_search_service",
    "network_latency",          "privacy_dns",
};

bool kept_in_file_name(long code_point) {
  if (code_point < 0) return false;
  if (code_point == ' ' || code_point == '-' || code_point == '_') return true;
  return is_unicode_alphanumeric(static_cast<char32_t>(code_point));
}

}  // namespace

std::filesystem::path profiles_folder(const std::filesystem::path& data_dir) {
  return data_dir / "profiles";
}

std::string sanitize_profile_name(std::string_view name) {
  std::string mapped;
  mapped.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const Utf8Char decoded = decode_utf8_char(name, at);
    if (kept_in_file_name(decoded.code_point)) {
      mapped.append(name.substr(at, decoded.length));
    } else {
      mapped.push_back('_');
    }
    at += decoded.length;
  }
  return mapped;
}

std::filesystem::path profile_file_path(const std::filesystem::path& folder,
                                        std::string_view name) {
  const std::string mapped = sanitize_profile_name(name);
  // Only spaces can stand at the ends once mapped.
  const std::size_t first = mapped.find_first_not_of(' ');
  const std::string trimmed = first == std::string::npos
                                  ? ""
                                  : mapped.substr(first, mapped.find_last_not_of(' ') - first + 1);
  return platform::verbatim_path(folder / path_from_utf8(trimmed + ".json"));
}

std::vector<std::string> allowed_tweak_ids() {
  std::vector<std::string> ids;
  for (const RegistryTweak& row : registry_tweak_catalog()) ids.emplace_back(row.id);
  for (std::string_view id : kOwnLogicProfileIds) ids.emplace_back(id);
  return ids;
}

}  // namespace zintrel
