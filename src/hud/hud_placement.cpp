/*
 * Stores the HUD's position and compact flag as a small JSON file in the data folder. Loading
 * never fails: an unreadable file, bad JSON or a wrong shape each give the default placement.
 * Coordinates that are not finite or exceed 32000 in size are replaced by the default position,
 * both on load and on save.
 */
#include "hud/hud_placement.h"

#include <cmath>

#include "common/json.h"
#include "common/json_read.h"
#include "common/json_write.h"
#include "platform/files.h"

namespace zintrel {
namespace {

constexpr double kLargestCoordinate = 32000;

bool acceptable_coordinate(double value) {
  return std::isfinite(value) && std::fabs(value) <= kLargestCoordinate;
}

// Accepts any of the three JSON number kinds as a double; anything else is a type error naming
// f64.
JsonResult<double> json_number(const JsonValue& value) {
  switch (value.kind()) {
    case JsonKind::integer: return static_cast<double>(value.as_int());
    case JsonKind::unsigned_integer: return static_cast<double>(value.as_unsigned());
    case JsonKind::floating: return value.as_double();
    default: return Fail(json_invalid_type(value, "f64"));
  }
}

JsonResult<HudPlacement> read_placement(const JsonValue& value) {
  auto reader = JsonObjectReader::open(value, "struct HudPlacement", {"x", "y", "compact"});
  if (!reader.ok()) return Fail(std::move(reader).error());
  HudPlacement placement;
  // x and y share one read loop through pointers to their fields; a missing or non-numeric value
  // ends the read with its error.
  for (auto [key, field] : {std::pair{"x", &placement.x}, std::pair{"y", &placement.y}}) {
    auto member = reader->required(key);
    if (!member.ok()) return Fail(std::move(member).error());
    auto number = json_number(**member);
    if (!number.ok()) return Fail(std::move(number).error());
    *field = *number;
  }
  auto compact = reader->required_bool("compact");
  if (!compact.ok()) return Fail(std::move(compact).error());
  placement.compact = *compact;
  return placement;
}

}  // namespace

HudPlacement acceptable_placement(HudPlacement placement) {
  if (!acceptable_coordinate(placement.x) || !acceptable_coordinate(placement.y)) {
    // Both coordinates fall back together even when only one is bad, and compact is kept: x 40000
    // with y 10 gives the default x and y.
    const HudPlacement fallback;
    placement.x = fallback.x;
    placement.y = fallback.y;
  }
  return placement;
}

HudPlacement load_hud_placement(const std::filesystem::path& data_dir) {
  auto bytes = platform::read_file(data_dir / kHudPlacementFileName);
  if (!bytes.ok()) return {};
  auto parsed = parse_json(*bytes);
  if (!parsed.ok()) return {};
  auto placement = read_placement(*parsed);
  return placement.ok() ? acceptable_placement(*placement) : HudPlacement{};
}

Status save_hud_placement(const std::filesystem::path& data_dir, const HudPlacement& placement) {
  const HudPlacement stored = acceptable_placement(placement);
  Json document = Json::object();
  // nlohmann writes a double as its shortest round-trip form and keeps ".0" on whole numbers.
  document["x"] = stored.x;
  document["y"] = stored.y;
  document["compact"] = stored.compact;
  auto text = write_json(document, JsonLayout::compact);
  if (!text.ok()) return Fail(std::move(text).error());
  // Creating the folder first lets a save succeed when the data folder does not exist yet.
  if (auto made = platform::create_directories(data_dir); !made.ok()) {
    return Fail(made.error().text());
  }
  if (auto written = platform::replace_file_contents(data_dir / kHudPlacementFileName, *text);
      !written.ok()) {
    return Fail(written.error().text());
  }
  return Ok();
}

}  // namespace zintrel
