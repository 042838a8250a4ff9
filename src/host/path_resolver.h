// Where the running application keeps its files: the folders the host knows for it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "common/result.h"

namespace zintrel::host {

// Resolves the folders the host knows for the running application.
class PathResolver {
 public:
  virtual ~PathResolver() = default;
  // The roaming application-data known folder joined with the bundle identifier; fails with
  // "unknown path" when the system does not report the known folder.
  [[nodiscard]] virtual Result<std::filesystem::path> app_data_dir() const = 0;
};

// The path resolver of a host for the given bundle identifier.
std::unique_ptr<PathResolver> make_path_resolver(std::string identifier);

}  // namespace zintrel::host
