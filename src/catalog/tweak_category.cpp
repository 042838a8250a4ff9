#include "catalog/tweak_category.h"

namespace zintrel {

const char* tweak_category_name(TweakCategory category) {
  switch (category) {
    case TweakCategory::performance: return "performance";
    case TweakCategory::privacy: return "privacy";
    case TweakCategory::ui: return "ui";
    case TweakCategory::maintenance: return "manutenzione";
    case TweakCategory::gaming: return "gaming";
  }
  return "";  // only a value cast from outside the five
}

}  // namespace zintrel
