#include "config/embedded_assets.h"

namespace zintrel {

const host::AssetTable& embedded_asset_table() {
  static constexpr host::AssetTable kEmpty{};
  return kEmpty;
}

}  // namespace zintrel
