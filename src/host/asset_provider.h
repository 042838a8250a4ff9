// The embedded front end as the host reads it: a read-only table of Brotli streams keyed by
// request path and found through a perfect hash, the digests of its scripts for the content
// security policy, and a per-page table of further policy sources. The table is constant data
// made when the program is built (see tools/asset_table); the provider lends it, never copies it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "host/perfect_hash.h"

namespace zintrel::host {

// One file of the table: its request path ("/assets/main-1a2b3c4d.js", case-sensitive) and one
// complete Brotli stream holding the whole file.
struct EmbeddedFile {
  std::string_view path;
  std::span<const std::uint8_t> stored;
};

enum class CspHashKind { script, style };

// One source of the policy for a page: kind gives its directive ("script-src" or "style-src"),
// source is "'sha256-<padded base64 digest>'".
struct CspHashSource {
  CspHashKind kind = CspHashKind::script;
  std::string_view source;
  friend bool operator==(const CspHashSource&, const CspHashSource&) = default;
};

// The further policy sources of one page.
struct PageHashes {
  std::string_view path;
  std::span<const CspHashSource> sources;
};

// A perfect-hash table over entries of one kind: every entry's key has a slot of its own.
template <class Entry>
struct PerfectHashTable {
  std::uint64_t hash_key = 0;
  std::span<const DisplacementPair> displacements;
  std::span<const Entry> entries;
};

// Everything the build made from the front end's output.
struct AssetTable {
  PerfectHashTable<EmbeddedFile> files;
  std::span<const CspHashSource> script_hashes;  // one per script, in path order
  PerfectHashTable<PageHashes> page_hashes;
};

class AssetProvider {
 public:
  // A provider without files: every read answers nothing.
  AssetProvider();
  // The table must outlive the provider; the embedded table is static data.
  explicit AssetProvider(const AssetTable& table) : table_(&table) {}

  // The host's start-up hook for an asset provider. There is nothing to prepare.
  void setup() const {}

  // The decoded file stored under `key` as a new buffer, or nothing when the key is not in the
  // table or its stream cannot be decoded (the two are not told apart). Decodes on every call.
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> read_asset(std::string_view key) const;

  // The entry stored under `key`, lent from the table (its path outlives any request), or null.
  // One hash and one comparison; nothing is decoded or allocated.
  const EmbeddedFile* find_asset(std::string_view key) const;

  // Every entry in table order: path and the stored (compressed) bytes, lent from the table.
  std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> list_stored_assets()
      const;

  // The script digests followed by the page's own sources; for a key that is not a page, the
  // script digests alone.
  std::vector<CspHashSource> page_csp_hashes(std::string_view page_key) const;

 private:
  const AssetTable* table_;
};

// Decodes one complete Brotli stream through 4096-byte input and output buffers; nothing when
// the stream is malformed or ends early. Builds without a Brotli decoder answer nothing.
std::optional<std::vector<std::uint8_t>> decode_brotli_stream(std::span<const std::uint8_t> stored);

}  // namespace zintrel::host
