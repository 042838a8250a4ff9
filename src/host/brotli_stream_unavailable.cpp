// The cross build has no Brotli decoder; its embedded table is empty, so nothing is decoded.
#include "host/asset_provider.h"

namespace zintrel::host {

std::optional<std::vector<std::uint8_t>> decode_brotli_stream(std::span<const std::uint8_t>) {
  return std::nullopt;
}

}  // namespace zintrel::host
