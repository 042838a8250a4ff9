// The JSON-lines files of measurements in the data folder (the health history, the baseline
// runs): one compact record per line, only ever appended, never locked, trimmed or rewritten.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_read.h"
#include "common/lines.h"
#include "common/result.h"
#include "common/utf.h"
#include "host/app_handle.h"

namespace zintrel {

// `file_name` in the data folder, the folder and its parents created first, on every call. The
// host's own text when the folder cannot be resolved, the system's text when it cannot be made.
[[nodiscard]] Result<std::filesystem::path> measurement_history_path(const host::AppHandle& app,
                                                                     std::string_view file_name);

// Appends `line` and one line feed through the file's append mode, creating the file when
// missing; others are not shut out. The system's text on failure.
[[nodiscard]] Status append_measurement_line(const std::filesystem::path& path,
                                             std::string_view line);

// The whole file as text; nullopt when it cannot be read or is not valid UTF-8.
std::optional<std::string> read_measurement_file(const std::filesystem::path& path);

// The records of the newest `keep` lines that read as one, oldest first. Lines split at line
// feeds (a carriage return before one dropped); each line must parse whole as one JSON value
// that `read` accepts; every other line is skipped and does not count against `keep`.
template <class T>
std::vector<T> newest_measurements(std::string_view text, std::size_t keep,
                                   JsonResult<T> (*read)(const JsonValue& value)) {
  std::vector<T> records;
  for (std::string_view line : split_lines(text)) {
    JsonResult<JsonValue> value = parse_json(line);
    if (!value.ok()) continue;
    JsonResult<T> record = read(*value);
    if (record.ok()) records.push_back(std::move(*record));
  }
  if (records.size() > keep) {
    records.erase(records.begin(), records.end() - static_cast<std::ptrdiff_t>(keep));
  }
  return records;
}

}  // namespace zintrel
