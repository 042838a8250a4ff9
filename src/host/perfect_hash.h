// The perfect-hash lookup of the embedded front end's tables. The table generator and the
// program share this one definition, so a table the build made always finds its own keys.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zintrel::host {

struct DisplacementPair {
  std::uint32_t d1 = 0;
  std::uint32_t d2 = 0;
};

// The three 32-bit words the table is built from: `g` picks the displacement pair, `f1` and
// `f2` are displaced by it into the slot.
struct PerfectHashWords {
  std::uint32_t g = 0;
  std::uint32_t f1 = 0;
  std::uint32_t f2 = 0;
};
PerfectHashWords perfect_hash_words(std::string_view key, std::uint64_t hash_key);

// The slot that `words` land in under `pair` in a table of `entry_count` (non-zero) entries.
std::size_t displaced_slot(const PerfectHashWords& words, const DisplacementPair& pair,
                           std::size_t entry_count);

// The slot that `key` hashes to in a table of `entry_count` entries (which must be non-zero)
// under the table's hash key and displacement pairs (which must not be empty). The caller still
// compares the entry in that slot with the key: a key the table does not hold lands somewhere too.
std::size_t perfect_hash_slot(std::string_view key, std::uint64_t hash_key,
                              std::span<const DisplacementPair> displacements,
                              std::size_t entry_count);

// The index of the entry whose key(entry) equals `key` byte for byte, or nothing; a table
// without entries answers nothing. No memory is allocated.
template <class Entry, class KeyOf>
std::optional<std::size_t> perfect_hash_find(std::string_view key, std::uint64_t hash_key,
                                             std::span<const DisplacementPair> displacements,
                                             std::span<const Entry> entries, KeyOf key_of) {
  if (entries.empty() || displacements.empty()) return std::nullopt;
  const std::size_t slot = perfect_hash_slot(key, hash_key, displacements, entries.size());
  if (key_of(entries[slot]) != key) return std::nullopt;
  return slot;
}

}  // namespace zintrel::host
