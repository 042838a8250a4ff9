#include "updater/release.h"

#include <utility>

#include "config/app_config.h"

namespace zintrel::updater {
namespace {

constexpr std::string_view kNotARelease = "the release JSON is not valid: ";

std::optional<std::string> optional_text(const Json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// An entry with `url` and `signature` as texts, or nothing when `entry` has neither.
Result<std::optional<Download>> read_entry(const Json& entry, std::string_view where) {
  if (!entry.is_object())
    return Fail(std::string(kNotARelease) + std::string(where) + " is no object");
  const auto url = entry.find("url");
  const auto signature = entry.find("signature");
  if (url == entry.end() && signature == entry.end()) return std::optional<Download>();
  if (url == entry.end() || !url->is_string() || signature == entry.end() ||
      !signature->is_string()) {
    return Fail(std::string(kNotARelease) + std::string(where) +
                " needs both `url` and `signature` as texts");
  }
  return std::optional<Download>(Download{url->get<std::string>(), signature->get<std::string>()});
}

}  // namespace

Result<Release> read_release(std::string_view json_text) {
  Json document = Json::parse(json_text, nullptr, false);
  if (document.is_discarded()) return Fail(std::string(kNotARelease) + "it does not parse as JSON");
  if (!document.is_object()) return Fail(std::string(kNotARelease) + "it is not a JSON object");
  const auto version_text = optional_text(document, "version");
  if (!version_text) return Fail(std::string(kNotARelease) + "`version` is missing or no text");
  auto version = parse_semantic_version(*version_text);
  if (!version.ok()) return Fail(std::string(kNotARelease) + version.error());
  Release release;
  release.version_text = *version_text;
  release.version = std::move(*version);
  release.notes = optional_text(document, "notes");
  release.pub_date = optional_text(document, "pub_date");
  release.raw = std::move(document);
  return release;
}

Result<Download> find_download(const Release& release, std::string_view installer_type) {
  const Json& document = release.raw;
  if (const auto platforms = document.find("platforms"); platforms != document.end()) {
    if (!platforms->is_object())
      return Fail(std::string(kNotARelease) + "`platforms` is no object");
    const std::string keys[] = {std::string(kPlatformKey) + "-" + std::string(installer_type),
                                std::string(kPlatformKey)};
    for (const std::string& key : keys) {
      const auto entry = platforms->find(key);
      if (entry == platforms->end()) continue;
      auto download = read_entry(*entry, "the entry " + key);
      if (!download.ok()) return Fail(std::move(download).error());
      if (*download) return std::move(**download);
    }
  }
  auto top = read_entry(document, "the release");
  if (!top.ok()) return Fail(std::move(top).error());
  if (*top) return std::move(**top);
  return Fail("the release offers no download for " + std::string(kPlatformKey));
}

}  // namespace zintrel::updater
