/*
 * Hands out 64-bit numbers from a 4096-byte block under a mutex and refills the whole block once
 * fewer than eight unused bytes remain, so each fill serves 512 numbers.
 */
#include "host/secure_random_buffer.h"

#include <algorithm>

#include "platform/secure_random.h"

namespace zintrel::host {

SecureRandomBuffer::SecureRandomBuffer(Fill fill)
    : fill_(fill ? std::move(fill) : Fill(platform::fill_secure_random)) {}

Result<std::uint64_t> SecureRandomBuffer::next() {
  const std::lock_guard lock(mutex_);
  if (used_ + sizeof(std::uint64_t) > block_.size()) {
    // On failure used_ stays past the end, so the next call tries the refill again.
    if (auto filled = fill_(block_); !filled.ok()) return Fail(filled.error().text());
    used_ = 0;
  }
  const auto bytes = std::span(block_).subspan(used_, sizeof(std::uint64_t));
  std::uint64_t value = 0;
  // Little-endian: bytes 01 02 ... 08 give 0x0807060504030201.
  for (std::size_t i = bytes.size(); i-- > 0;) value = (value << 8) | bytes[i];
  std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
  used_ += bytes.size();
  return value;
}

}  // namespace zintrel::host
