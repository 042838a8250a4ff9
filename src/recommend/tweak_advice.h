// Whether a tweak suits this PC: a fixed rule per tweak over four facts of the system profile
// (the Windows build, the graphics adapter's name, the system disk's kind and the form
// factor). Nothing is measured or stored; a tweak without a rule is neutral.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/json_write.h"
#include "systemprofile/system_profile.h"

namespace zintrel {

enum class AdviceVerdict { recommended, notrecommended, neutral, unsupported };

struct TweakAdvice {
  std::string id;  // exactly as asked
  AdviceVerdict verdict = AdviceVerdict::neutral;
  // One of "weak_gpu", "needs_win10_2004", "hdd_index_cost", "fast_disk_no_gain",
  // "laptop_battery"; an identifier, never a text for the user.
  std::optional<std::string> reason_key;
  friend bool operator==(const TweakAdvice&, const TweakAdvice&) = default;
};

// The advice for `id` (matched byte for byte) on `profile`; never fails.
TweakAdvice recommend_tweak(std::string_view id, const SystemProfile& profile);

// The build number before the first full stop of `windows_build`: an optional "+" and one or
// more ASCII digits, at most 4294967295. nullopt for anything else, the empty text included.
std::optional<std::uint32_t> windows_build_number(std::string_view windows_build);

// {"id":…,"verdict":…,"reason_key":…}, in this order; an absent reason is written as null.
Json serialize_tweak_advice(const TweakAdvice& advice);

}  // namespace zintrel
