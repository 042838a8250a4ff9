#include "paths/data_dir.h"

#include "common/utf.h"
#include "common/version.h"
#include "platform/environment.h"

namespace zintrel {

std::filesystem::path app_data_dir_from_env() {
  const auto appdata = platform::get_env("APPDATA");
  const std::filesystem::path base =
      appdata ? path_from_utf8(*appdata) : std::filesystem::path(".");
  return base / kBundleIdentifier;
}

Result<std::filesystem::path> app_data_dir(const host::AppHandle& app) {
  auto folder = app.path().app_data_dir();
  if (!folder.ok()) return Fail("could not resolve the app data folder: " + folder.error());
  return folder;
}

}  // namespace zintrel
