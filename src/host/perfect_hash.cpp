#include "host/perfect_hash.h"

namespace zintrel::host {
namespace {

constexpr std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }
  // SipHash-1-3: one compression round per word.
  void absorb(std::uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }
  std::uint64_t finish_word(std::uint8_t marker) {
    v2 ^= marker;
    round();
    round();
    round();
    return v0 ^ v1 ^ v2 ^ v3;
  }
};

std::uint64_t load_le64(const unsigned char* p) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

}  // namespace

SipHash128 siphash13_128(std::uint64_t k0, std::uint64_t k1, std::string_view bytes) {
  SipState s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
             k1 ^ 0x7465646279746573ULL};
  s.v1 ^= 0xee;  // the 128-bit variant

  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t whole = bytes.size() & ~std::size_t{7};
  for (std::size_t i = 0; i < whole; i += 8) s.absorb(load_le64(data + i));

  std::uint64_t last = static_cast<std::uint64_t>(bytes.size() & 0xff) << 56;
  for (std::size_t i = whole; i < bytes.size(); ++i) {
    last |= static_cast<std::uint64_t>(data[i]) << (8 * (i - whole));
  }
  s.absorb(last);

  SipHash128 out;
  out.first = s.finish_word(0xee);
  s.v1 ^= 0xdd;
  out.second = s.finish_word(0);
  return out;
}

PerfectHashWords perfect_hash_words(std::string_view key, std::uint64_t hash_key) {
  const SipHash128 h = siphash13_128(0, hash_key, key);
  return {static_cast<std::uint32_t>(h.first >> 32), static_cast<std::uint32_t>(h.first),
          static_cast<std::uint32_t>(h.second)};
}

std::size_t displaced_slot(const PerfectHashWords& words, const DisplacementPair& pair,
                           std::size_t entry_count) {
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
