#include "health/health_sources.h"

#include <algorithm>
#include <memory>

#include "catalog/registry_tweak_table.h"
#include "registry/registry_access.h"
#include "registry/registry_reading.h"
#include "startup/startup_items.h"

namespace zintrel {
namespace {

using platform::RegistryAccess;
using platform::RegistryData;
using platform::RegistryHive;

// A text of the three string types; a REG_MULTI_SZ's inner NULs read as line feeds.
std::optional<std::string> text_of(const RegistryData& data) {
  std::optional<std::string> text = registry_text(data);
  if (text && data.type == platform::kRegMultiSz) {
    std::replace(text->begin(), text->end(), '\0', '\n');
  }
  return text;
}

std::unique_ptr<platform::RegistryKey> open_hklm(platform::Registry& registry,
                                                 std::string_view path) {
  auto key = registry.open_key(RegistryHive::local_machine, path, RegistryAccess::read);
  if (!key.ok()) return nullptr;
  return std::move(*key);
}

}  // namespace

std::optional<std::uint32_t> read_hklm_dword(platform::Registry& registry, std::string_view path,
                                             std::string_view name) {
  const std::unique_ptr<platform::RegistryKey> key = open_hklm(registry, path);
  if (!key) return std::nullopt;
  return read_registry_dword(*key, name);
}

void probe_security_settings(platform::Registry& registry, HealthInputs& inputs) {
  if (const auto key = open_hklm(registry, kDefenderKey)) {
    // Only a number other than 0 says that protection was switched off.
    inputs.defender_on = read_registry_dword(*key, kDefenderValue).value_or(0) == 0;
  }
  if (const auto lua = read_hklm_dword(registry, kUacKey, kUacValue)) inputs.uac_on = *lua == 1;
  if (const auto key = open_hklm(registry, kSmartScreenKey)) {
    auto data = key->query_value(kSmartScreenValue);
    const std::optional<std::string> text = data.ok() ? text_of(*data) : std::nullopt;
    inputs.smartscreen_on = text != "Off";
  }
  if (const auto interval = read_hklm_dword(registry, kSystemRestoreKey, kSystemRestoreValue)) {
    inputs.system_restore_on = *interval != 0;
  }
}

std::unordered_set<std::string> effective_catalog_tweaks(platform::Registry& registry) {
  std::unordered_set<std::string> ids;
  for (const RegistryTweak& row : registry_tweak_catalog()) {
    Result<std::optional<RegistryValue>> current =
        read_registry_value(registry, row.hive, row.key_path, row.value_name);
    if (current.ok() && *current && **current == row.value) ids.emplace(row.id);
  }
  return ids;
}

std::uint64_t count_enabled_startup_items() {
  const std::vector<StartupItem> items = list_startup_items();
  return static_cast<std::uint64_t>(std::count_if(
      items.begin(), items.end(), [](const StartupItem& item) { return item.enabled; }));
}

}  // namespace zintrel
