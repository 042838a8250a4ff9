#include "paths/measurement_history.h"

#include "platform/files.h"

namespace zintrel {

Result<std::filesystem::path> measurement_history_path(const host::AppHandle& app,
                                                       std::string_view file_name) {
  Result<std::filesystem::path> folder = app.path().app_data_dir();
  if (!folder.ok()) return folder;
  if (auto made = platform::create_directories(*folder); !made.ok()) {
    return Fail(made.error().text());
  }
  return *folder / path_from_utf8(file_name);
}

Status append_measurement_line(const std::filesystem::path& path, std::string_view line) {
  auto file =
      platform::File::open(path, {platform::Access::append, platform::Disposition::open_or_create});
  if (!file.ok()) return Fail(file.error().text());
  std::string bytes(line);
  bytes.push_back('\n');
  if (auto written = file->write_all(bytes); !written.ok()) return Fail(written.error().text());
  return Ok();
}

std::optional<std::string> read_measurement_file(const std::filesystem::path& path) {
  auto text = platform::read_file(path);
  if (!text.ok() || !is_valid_utf8(*text)) return std::nullopt;
  return std::move(*text);
}

}  // namespace zintrel
