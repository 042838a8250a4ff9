// The nonces' random buffer: one read of the generator per block, every byte used once, and a
// generator that fails is tried again.
#include <gtest/gtest.h>

#include <set>

#include "host/secure_random_buffer.h"

namespace zintrel::host {
namespace {

constexpr std::size_t kPerBlock = SecureRandomBuffer::kBlockBytes / 8;

// A generator that numbers its bytes 0, 1, 2, ... across blocks and counts its reads.
struct CountingGenerator {
  SecureRandomBuffer::Fill fill() {
    return [this](std::span<std::uint8_t> out) -> SysStatus {
      ++reads;
      if (fail_next) {
        fail_next = false;
        return Fail(make_system_error(5, "Access is denied."));
      }
      for (std::uint8_t& byte : out) byte = static_cast<std::uint8_t>(produced++);
      return {};
    };
  }
  int reads = 0;
  bool fail_next = false;
  std::size_t produced = 0;
};

TEST(SecureRandomBufferTest, ReadsTheGeneratorOncePerBlockAndTakesEachByteOnce) {
  CountingGenerator generator;
  SecureRandomBuffer buffer(generator.fill());
  EXPECT_EQ(generator.reads, 0);
  // Bytes 0..7 little-endian, then 8..15.
  EXPECT_EQ(buffer.next().value(), 0x0706050403020100u);
  EXPECT_EQ(buffer.next().value(), 0x0f0e0d0c0b0a0908u);
  for (std::size_t i = 2; i < kPerBlock; ++i) ASSERT_TRUE(buffer.next().ok());
  EXPECT_EQ(generator.reads, 1);
  EXPECT_EQ(buffer.next().value(), 0x0706050403020100u);  // the second block's first bytes
  EXPECT_EQ(generator.reads, 2);
}

TEST(SecureRandomBufferTest, AGeneratorThatFailsIsReadAgainOnTheNextCall) {
  CountingGenerator generator;
  generator.fail_next = true;
  SecureRandomBuffer buffer(generator.fill());
  const auto failed = buffer.next();
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "Access is denied. (os error 5)");
  EXPECT_EQ(buffer.next().value(), 0x0706050403020100u);
  EXPECT_EQ(generator.reads, 2);
}

TEST(SecureRandomBufferTest, TheSystemGeneratorGivesDistinctNumbersAcrossBlocks) {
  SecureRandomBuffer buffer;
  std::set<std::uint64_t> seen;
  for (std::size_t i = 0; i < 3 * kPerBlock; ++i) seen.insert(buffer.next().value());
  EXPECT_EQ(seen.size(), 3 * kPerBlock);
}

}  // namespace
}  // namespace zintrel::host
