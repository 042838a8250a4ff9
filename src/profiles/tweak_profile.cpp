/*
 * Converts TweakProfile to and from JSON. Reading accepts an object, checked through
 * JsonObjectReader against the four known keys, or a four-element array in field order. Both forms
 * check format, name, created_at and tweaks in that order and stop at the first fault.
 * parse_tweak_profile parses the whole text and then reads it, and writing builds an object in
 * field order and lays it out indented.
 */
#include "profiles/tweak_profile.h"

#include <utility>

#include "common/json.h"

namespace zintrel {
namespace {

// This record name appears in the fault messages of both the array form and the object form.
constexpr std::string_view kRecordName = "struct TweakProfile";

JsonResult<TweakProfile> read_from_array(const JsonValue& value) {
  const std::vector<JsonValue>& items = value.items();
  // The length is checked before any element, so an array of three or five values fails here,
  // reporting the expected count of 4.
  if (items.size() != 4) return Fail(json_invalid_length(value, kRecordName, 4));
  JsonResult<std::uint32_t> format = json_u32(items[0]);
  if (!format.ok()) return Fail(std::move(format).error());
  JsonResult<std::string> name = json_string(items[1]);
  if (!name.ok()) return Fail(std::move(name).error());
  JsonResult<std::string> created_at = json_string(items[2]);
  if (!created_at.ok()) return Fail(std::move(created_at).error());
  JsonResult<std::vector<std::string>> tweaks = json_string_list(items[3]);
  if (!tweaks.ok()) return Fail(std::move(tweaks).error());
  // The initializer order follows the struct's member order: format, name, created_at, tweaks.
  return TweakProfile{*format, std::move(*name), std::move(*created_at), std::move(*tweaks)};
}

}  // namespace

JsonResult<TweakProfile> read_tweak_profile(const JsonValue& value) {
  // Only arrays take the positional path; every other kind of value goes through the object
  // reader.
  if (value.kind() == JsonKind::array) return read_from_array(value);
  auto reader =
      JsonObjectReader::open(value, kRecordName, {"format", "name", "created_at", "tweaks"});
  if (!reader.ok()) return Fail(std::move(reader).error());
  JsonResult<std::uint32_t> format = reader->required_u32("format");
  if (!format.ok()) return Fail(std::move(format).error());
  JsonResult<std::string> name = reader->required_string("name");
  if (!name.ok()) return Fail(std::move(name).error());
  JsonResult<std::string> created_at = reader->required_string("created_at");
  if (!created_at.ok()) return Fail(std::move(created_at).error());
  // The raw value is taken and then passed to json_string_list, the same converter the array form
  // uses, so both forms accept exactly the same tweak lists.
  JsonResult<const JsonValue*> tweaks_value = reader->required("tweaks");
  if (!tweaks_value.ok()) return Fail(std::move(tweaks_value).error());
  JsonResult<std::vector<std::string>> tweaks = json_string_list(**tweaks_value);
  if (!tweaks.ok()) return Fail(std::move(tweaks).error());
  return TweakProfile{*format, std::move(*name), std::move(*created_at), std::move(*tweaks)};
}

JsonResult<TweakProfile> parse_tweak_profile(std::string_view text) {
  JsonResult<JsonValue> value = parse_json(text);
  if (!value.ok()) return Fail(std::move(value).error());
  return read_tweak_profile(*value);
}

Json tweak_profile_to_json(const TweakProfile& profile) {
  Json json = Json::object();
  json["format"] = profile.format;
  json["name"] = profile.name;
  json["created_at"] = profile.created_at;
  json["tweaks"] = profile.tweaks;
  return json;
}

// The text comes from tweak_profile_to_json, so the keys keep that function's order.
Result<std::string> tweak_profile_to_pretty_json(const TweakProfile& profile) {
  return write_json(tweak_profile_to_json(profile), JsonLayout::indented);
}

}  // namespace zintrel
