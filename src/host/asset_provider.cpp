#include "host/asset_provider.h"

namespace zintrel::host {
namespace {

const AssetTable kNoAssets{};

}  // namespace

AssetProvider::AssetProvider() : table_(&kNoAssets) {}

std::optional<std::vector<std::uint8_t>> AssetProvider::read_asset(std::string_view key) const {
  const EmbeddedFile* file = find_asset(key);
  if (file == nullptr) return std::nullopt;
  return decode_brotli_stream(file->stored);
}

const EmbeddedFile* AssetProvider::find_asset(std::string_view key) const {
  const auto& files = table_->files;
  const auto slot = perfect_hash_find(key, files.hash_key, files.displacements, files.entries,
                                      [](const EmbeddedFile& f) { return f.path; });
  return slot ? &files.entries[*slot] : nullptr;
}

std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>>
AssetProvider::list_stored_assets() const {
  std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> out;
  out.reserve(table_->files.entries.size());
  for (const EmbeddedFile& file : table_->files.entries) out.emplace_back(file.path, file.stored);
  return out;
}

std::vector<CspHashSource> AssetProvider::page_csp_hashes(std::string_view page_key) const {
  std::vector<CspHashSource> out(table_->script_hashes.begin(), table_->script_hashes.end());
  const auto& pages = table_->page_hashes;
  const auto slot = perfect_hash_find(page_key, pages.hash_key, pages.displacements, pages.entries,
                                      [](const PageHashes& p) { return p.path; });
  if (slot) {
    const auto& own = pages.entries[*slot].sources;
    out.insert(out.end(), own.begin(), own.end());
  }
  return out;
}

}  // namespace zintrel::host
