#include "config/app_config.h"

#include "common/version.h"

namespace zintrel {

std::vector<host::EmbeddedAsset> embedded_assets() {
  return {};  // the front end is embedded once it is built
}

host::AppContext build_app_context(std::vector<host::EmbeddedAsset> assets) {
  host::AppContext context;
  context.identifier = kBundleIdentifier;
  context.product_name = "Zintrel";
  context.version = kVersion;
  context.assets = std::move(assets);
  return context;
}

}  // namespace zintrel
