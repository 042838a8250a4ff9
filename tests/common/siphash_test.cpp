#include "common/siphash.h"

#include <gtest/gtest.h>

#include <string>

namespace zintrel {
namespace {

std::uint64_t hash64(std::string_view bytes) {
  SipHasher13 hasher(0, 0);
  hasher.update(bytes);
  return hasher.finish64();
}

TEST(SipHasher13Test, KnownValuesUnderTheZeroKey) {
  // Reference values from an independent implementation of SipHash-1-3-64 with a zero key.
  EXPECT_EQ(hash64("a"), 0x407448d2b89b1813ULL);
  EXPECT_EQ(hash64("abcdefgh"), 0x3f7b849c0b8e35eaULL);
  EXPECT_EQ(hash64("0123456789abcdefXYZ"), 0x283e7687cd67183bULL);
}

TEST(SipHasher13Test, PiecesCutAnywhereGiveTheWholeInputsHash) {
  std::string input;
  for (int i = 0; i < 61; ++i) input.push_back(static_cast<char>(i * 37 + 11));
  const std::uint64_t whole64 = hash64(input);
  const SipHash128 whole128 = siphash13_128(3, 5, input);
  for (std::size_t cut_a = 0; cut_a <= input.size(); ++cut_a) {
    for (std::size_t cut_b = cut_a; cut_b <= input.size(); cut_b += 3) {
      SipHasher13 h64(0, 0);
      SipHasher13 h128(3, 5, SipHasher13::Width::bits128);
      for (SipHasher13* h : {&h64, &h128}) {
        h->update(std::string_view(input).substr(0, cut_a));
        h->update(std::string_view(input).substr(cut_a, cut_b - cut_a));
        h->update(std::string_view(input).substr(cut_b));
      }
      ASSERT_EQ(h64.finish64(), whole64) << cut_a << " " << cut_b;
      const SipHash128 got = h128.finish128();
      ASSERT_EQ(got.first, whole128.first) << cut_a << " " << cut_b;
      ASSERT_EQ(got.second, whole128.second) << cut_a << " " << cut_b;
    }
  }
}

}  // namespace
}  // namespace zintrel
