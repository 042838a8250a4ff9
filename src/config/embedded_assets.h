// The front end built into this program: the table the build generates from the front end's
// output (frontend/, tools/asset_table).
#pragma once

#include "host/asset_provider.h"

namespace zintrel {

// Static data: valid for the whole life of the process.
const host::AssetTable& embedded_asset_table();

}  // namespace zintrel
