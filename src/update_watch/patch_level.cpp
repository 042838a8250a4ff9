/*
 * Reads the build number and the update build revision from the CurrentVersion key and gives them
 * as a PatchLevel. It gives nothing when either value is missing or malformed. patch_level_text
 * formats a level for the reply, and the comparison between checks uses PatchLevel equality.
 */
#include "update_watch/patch_level.h"

#include <charconv>
#include <string_view>

#include "common/text.h"
#include "common/utf.h"
#include "registry/registry_reading.h"

namespace zintrel {
namespace {

constexpr char kCurrentVersionKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// CurrentBuild is stored as text, so it is decoded strictly from UTF-16LE and trimmed of ASCII
// whitespace, and from_chars must then consume every character. For example, " 22631 " gives
// 22631, while "22631a", "" or "-1" give nullopt, as does a value above 4294967295.
std::optional<std::uint32_t> parse_build(const platform::RegistryData& data) {
  if (data.type != platform::kRegSz && data.type != platform::kRegExpandSz) return std::nullopt;
  const std::optional<std::string> text = utf16le_to_utf8_strict(data.bytes);
  if (!text) return std::nullopt;
  const std::string_view digits = trim_ascii_whitespace(*text);
  std::uint32_t build = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), build);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  return build;
}

}  // namespace

std::string patch_level_text(const PatchLevel& level) {
  // For example, build 22631 and ubr 4037 give 22631.4037.
  return std::to_string(level.build) + "." + std::to_string(level.ubr);
}

std::optional<PatchLevel> read_patch_level(platform::Registry& registry) {
  auto key = registry.open_key(platform::RegistryHive::local_machine, kCurrentVersionKey,
                               platform::RegistryAccess::read);
  if (!key.ok()) return std::nullopt;
  // Both values are queried before either is checked, and any failure gives nullopt rather than a
  // partial level.
  auto build_data = (*key)->query_value("CurrentBuild");
  auto ubr_data = (*key)->query_value("UBR");
  if (!build_data.ok() || !ubr_data.ok()) return std::nullopt;
  const std::optional<std::uint32_t> build = parse_build(*build_data);
  const std::optional<std::uint32_t> ubr = registry_dword(*ubr_data);
  if (!build || !ubr) return std::nullopt;
  return PatchLevel{*build, *ubr};
}

std::optional<PatchLevel> read_patch_level() {
  return read_patch_level(platform::system_registry());
}

}  // namespace zintrel
