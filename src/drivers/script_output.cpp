/*
 * Looks up members and list elements of a parsed script answer, handing back pointers into the
 * given JsonValue, which must outlive them.
 */
#include "drivers/script_output.h"

namespace zintrel {

const JsonValue* script_member(const JsonValue& object, std::string_view key) {
  if (object.kind() != JsonKind::object) return nullptr;
  for (const JsonMember& member : object.members()) {
    // Returns at the first match, so the later values of a duplicate key are never seen.
    if (member.key == key) return &member.value;
  }
  return nullptr;
}

std::vector<const JsonValue*> script_list(const JsonValue* value) {
  std::vector<const JsonValue*> items;
  if (value == nullptr) return items;
  if (value->kind() == JsonKind::object) items.push_back(value);
  if (value->kind() == JsonKind::array) {
    for (const JsonValue& item : value->items()) items.push_back(&item);
  }
  return items;
}

}  // namespace zintrel
