#include "common/json.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace zintrel {
namespace {

// nlohmann prefixes every message with its exception id ("[json.exception.type_error.316] ");
// callers want only the sentence after it.
std::string exception_sentence(std::string_view what) {
  const std::size_t close = what.find("] ");
  if (what.starts_with('[') && close != std::string_view::npos) what.remove_prefix(close + 2);
  return std::string(what);
}

}  // namespace

Result<std::string> write_json(const Json& value, JsonLayout layout) {
  const int indent = layout == JsonLayout::indented ? 2 : -1;
  try {
    // The strict handler is the only way nlohmann reports bad UTF-8: it throws type_error 316.
    return value.dump(indent, ' ', /*ensure_ascii=*/false, Json::error_handler_t::strict);
  } catch (const Json::exception& error) {
    return Fail("cannot write JSON: " + exception_sentence(error.what()));
  }
}

std::string write_json_lossy(const Json& value) {
  return value.dump(-1, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

Json float_json(float value) {
  if (!std::isfinite(value)) return Json();
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value);
  double shortest = 0;
  std::from_chars(text, written.ptr, shortest);
  return Json(shortest);
}

}  // namespace zintrel
