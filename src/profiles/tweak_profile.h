// A saved profile: a named list of tweak ids, with its JSON form and the one reading rule set
// that every reader (profile files, imported text, command arguments, the comparison) follows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_read.h"
#include "common/json_write.h"
#include "common/result.h"

namespace zintrel {

// The format every profile made by this program carries.
inline constexpr std::uint32_t kProfileFormat = 1;

struct TweakProfile {
  std::uint32_t format = kProfileFormat;
  std::string name;
  // Whole seconds since 1970 in decimal, as text; listings sort it as text.
  std::string created_at;
  // In the user's order; neither unique nor checked against any set.
  std::vector<std::string> tweaks;

  friend bool operator==(const TweakProfile&, const TweakProfile&) = default;
};

// Reads a profile from a parsed value: an object with `format` (u32 integer), `name`,
// `created_at` (strings) and `tweaks` (array of strings) in any order, each exactly once, other
// keys ignored; or an array of exactly those four values in that order. The fault names the
// first field that is missing (taken in field order), repeated or of the wrong type.
[[nodiscard]] JsonResult<TweakProfile> read_tweak_profile(const JsonValue& value);

// The same from a whole text: only blank, tab, CR and LF may surround the record.
[[nodiscard]] JsonResult<TweakProfile> parse_tweak_profile(std::string_view text);

// The JSON object: format, name, created_at, tweaks, in that order.
Json tweak_profile_to_json(const TweakProfile& profile);

// The text of a profile file: two-space indent, one key per line, `[]` for no tweaks, no line
// break at the end. Fails with the JSON writer's text when a string is not UTF-8.
[[nodiscard]] Result<std::string> tweak_profile_to_pretty_json(const TweakProfile& profile);

}  // namespace zintrel
