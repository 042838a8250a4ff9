// Secure random numbers for the pages' nonces, read from the operating system's cryptographic
// generator a block at a time, so that one system call serves hundreds of responses.
//
// Each number is made of eight bytes that the generator gave and that no other number used, so
// a number seen says nothing about any other: they are as unpredictable as the generator's own
// output. Bytes are cleared once used, and the block lives only in this process's memory.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>

#include "common/result.h"
#include "common/system_error.h"

namespace zintrel::host {

class SecureRandomBuffer {
 public:
  using Fill = std::function<SysStatus(std::span<std::uint8_t>)>;
  static constexpr std::size_t kBlockBytes = 4096;

  // `fill` fills a whole block; by default the operating system's generator.
  explicit SecureRandomBuffer(Fill fill = {});
  SecureRandomBuffer(const SecureRandomBuffer&) = delete;
  SecureRandomBuffer& operator=(const SecureRandomBuffer&) = delete;

  // The next 64 bits. Fails only when a block is due and the generator cannot be read; the
  // next call then tries again. Safe to call from several threads.
  Result<std::uint64_t> next();

 private:
  Fill fill_;
  std::mutex mutex_;
  std::array<std::uint8_t, kBlockBytes> block_{};
  std::size_t used_ = kBlockBytes;  // nothing to take until the first block is read
};

}  // namespace zintrel::host
