/*
 * Loads and saves the last patch level seen, as JSON with a last_seen object holding build and
 * ubr. Every read or parse problem becomes nullopt, which the drift check treats as no previous
 * level. A damaged file therefore only means that one check reports windows_updated as false.
 */
#include "update_watch/watch_state.h"

#include "common/json.h"
#include "common/json_read.h"
#include "common/json_write.h"
#include "platform/files.h"

namespace zintrel {

std::optional<PatchLevel> parse_watch_state(std::string_view text) {
  JsonResult<JsonValue> document = parse_json(text);
  if (!document.ok()) return std::nullopt;
  // The top level may hold only last_seen; failing to open it that way gives nullopt.
  auto state = JsonObjectReader::open(*document, "struct WatchState", {"last_seen"});
  if (!state.ok()) return std::nullopt;
  const JsonValue* last_seen = state->find("last_seen");
  // A null last_seen reads as no stored level, the same as a missing file.
  if (last_seen == nullptr || last_seen->is_null()) return std::nullopt;
  auto level = JsonObjectReader::open(*last_seen, "struct PatchLevel", {"build", "ubr"});
  if (!level.ok()) return std::nullopt;
  JsonResult<std::uint32_t> build = level->required_u32("build");
  JsonResult<std::uint32_t> ubr = level->required_u32("ubr");
  if (!build.ok() || !ubr.ok()) return std::nullopt;
  return PatchLevel{*build, *ubr};
}

std::optional<PatchLevel> load_watch_state(const std::filesystem::path& data_dir) {
  auto bytes = platform::read_file(data_dir / kWatchStateFileName);
  if (!bytes.ok()) return std::nullopt;
  return parse_watch_state(*bytes);
}

Status save_watch_state(const std::filesystem::path& data_dir, const PatchLevel& level) {
  // This shape must stay what parse_watch_state accepts. A renamed key would make every later load
  // return nullopt.
  const Json state = {{"last_seen", {{"build", level.build}, {"ubr", level.ubr}}}};
  Result<std::string> text = write_json(state, JsonLayout::compact);
  if (!text.ok()) return Fail(std::move(text).error());
  // The folder is created first, so a run with no data folder yet still writes the file.
  if (auto made = platform::create_directories(data_dir); !made.ok()) {
    return Fail(made.error().text());
  }
  if (auto written = platform::write_file(data_dir / kWatchStateFileName, *text); !written.ok()) {
    return Fail(written.error().text());
  }
  return Ok();
}

}  // namespace zintrel
