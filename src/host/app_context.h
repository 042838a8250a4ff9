// What the window host needs to run the application: the built-in configuration with its
// package information, icons and the embedded front-end files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zintrel::host {

// One file of the embedded front end, stored compressed.
struct EmbeddedAsset {
  std::string path;       // "/index.html"
  std::string mime_type;  // "text/html"
  std::vector<std::uint8_t> compressed;
};

struct Icon {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct AppContext {
  std::string identifier;  // the bundle identifier, also the data folder's name
  std::string product_name;
  std::string version;
  std::optional<Icon> default_window_icon;
  std::vector<EmbeddedAsset> assets;
};

}  // namespace zintrel::host
