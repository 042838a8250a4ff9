// The group under which a tweak is shown; stored as its index, written as its lower-case name.
#pragma once

#include <cstdint>

namespace zintrel {

enum class TweakCategory : std::uint8_t {
  performance = 0,
  privacy = 1,
  ui = 2,
  maintenance = 3,
  gaming = 4
};

// "performance", "privacy", "ui", "manutenzione" or "gaming"; an empty text for a value outside
// the five (only reachable through a cast). The maintenance group's name on the wire is
// "manutenzione", as the front end and stored profiles know it.
const char* tweak_category_name(TweakCategory category);

}  // namespace zintrel
