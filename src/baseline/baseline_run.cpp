#include "baseline/baseline_run.h"

#include "common/json.h"
#include "paths/measurement_history.h"

namespace zintrel {

Json serialize_baseline_run(const BaselineRun& run) {
  Json json = Json::object();
  json["ts"] = run.ts;
  json["cpuScore"] = run.cpu_score;
  json["memoryTouchMs"] = run.memory_touch_ms;
  json["diskWriteMs"] = run.disk_write_ms;
  json["diskRandomReadMs"] = run.disk_random_read_ms;
  return json;
}

JsonResult<BaselineRun> read_baseline_run(const JsonValue& value) {
  auto reader = JsonObjectReader::open(
      value, "struct BaselineRun",
      {"ts", "cpuScore", "memoryTouchMs", "diskWriteMs", "diskRandomReadMs"});
  if (!reader.ok()) return Fail(std::move(reader).error());
  BaselineRun run;
  const std::pair<std::string_view, std::uint64_t*> fields[] = {
      {"ts", &run.ts},
      {"cpuScore", &run.cpu_score},
      {"memoryTouchMs", &run.memory_touch_ms},
      {"diskWriteMs", &run.disk_write_ms},
      {"diskRandomReadMs", &run.disk_random_read_ms},
  };
  for (const auto& [key, field] : fields) {
    auto number = reader->required_u64(key);
    if (!number.ok()) return Fail(std::move(number).error());
    *field = *number;
  }
  return run;
}

Result<std::filesystem::path> baseline_history_path(const host::AppHandle& app) {
  return measurement_history_path(app, kBaselineHistoryFileName);
}

Result<std::vector<BaselineRun>> list_baselines(const host::AppHandle& app) {
  Result<std::filesystem::path> path = baseline_history_path(app);
  if (!path.ok()) return Fail(std::move(path).error());
  const std::optional<std::string> text = read_measurement_file(*path);
  if (!text) return std::vector<BaselineRun>();
  return newest_measurements<BaselineRun>(*text, kBaselineHistoryKeep, read_baseline_run);
}

Result<std::string> record_baseline_run(const host::AppHandle& app, const BaselineRun& run) {
  Result<std::filesystem::path> path = baseline_history_path(app);
  if (!path.ok()) return Fail(std::move(path).error());
  Result<std::string> line = write_json(serialize_baseline_run(run), JsonLayout::compact);
  if (!line.ok()) return line;
  if (auto appended = append_measurement_line(*path, *line); !appended.ok()) {
    return Fail(appended.error());
  }
  return line;
}

}  // namespace zintrel
