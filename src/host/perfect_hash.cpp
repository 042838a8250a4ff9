/*
 * Maps a key to its table slot: a SipHash of the key under the table's hash key is split into
 * three words, and the word g picks the displacement pair that places f1 and f2.
 */
#include "host/perfect_hash.h"

#include "common/siphash.h"

namespace zintrel::host {
PerfectHashWords perfect_hash_words(std::string_view key, std::uint64_t hash_key) {
  const SipHash128 h = siphash13_128(0, hash_key, key);
  return {static_cast<std::uint32_t>(h.first >> 32), static_cast<std::uint32_t>(h.first),
          static_cast<std::uint32_t>(h.second)};
}

std::size_t displaced_slot(const PerfectHashWords& words, const DisplacementPair& pair,
                           std::size_t entry_count) {
  // Wraps in 32 bits before the modulo, so d2 3, f1 2, d1 5, f2 1 give 14 and slot 6 of 8; the
  // table's slots depend on this exact order.
  const std::uint32_t slot = pair.d2 + words.f1 * pair.d1 + words.f2;  // modulo 2^32
  return slot % entry_count;
}

std::size_t perfect_hash_slot(std::string_view key, std::uint64_t hash_key,
                              std::span<const DisplacementPair> displacements,
                              std::size_t entry_count) {
  const PerfectHashWords words = perfect_hash_words(key, hash_key);
  return displaced_slot(words, displacements[words.g % displacements.size()], entry_count);
}

}  // namespace zintrel::host
