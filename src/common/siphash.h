// SipHash-1-3 (one compression round per word, three finishing rounds), fed in pieces, so a long
// input such as a file's contents never has to be held whole.
#pragma once

#include <cstdint>
#include <string_view>

namespace zintrel {

struct SipHash128 {
  std::uint64_t first = 0;
  std::uint64_t second = 0;
};

class SipHasher13 {
 public:
  enum class Width { bits64, bits128 };

  SipHasher13(std::uint64_t k0, std::uint64_t k1, Width width = Width::bits64);

  // Feeds bytes; the pieces may be cut anywhere, the hash is that of their concatenation.
  void update(std::string_view bytes);
  // The hash of everything fed so far. Call one of them once, matching the width.
  std::uint64_t finish64();
  SipHash128 finish128();

 private:
  void round();
  void absorb(std::uint64_t word);
  std::uint64_t finish_word(std::uint8_t marker);
  void absorb_tail();

  std::uint64_t v0_, v1_, v2_, v3_;
  std::uint64_t tail_ = 0;  // the bytes of a word not yet complete, little-endian
  unsigned tail_length_ = 0;
  std::uint64_t length_ = 0;
};

// The 128-bit hash of `bytes` in one call.
SipHash128 siphash13_128(std::uint64_t k0, std::uint64_t k1, std::string_view bytes);

}  // namespace zintrel
