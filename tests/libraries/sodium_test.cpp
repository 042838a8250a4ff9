// libsodium as built for this program: an Ed25519 signature of a published test vector.
#include <gtest/gtest.h>

#include <sodium.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace zintrel {
namespace {

// Decodes hex into a fixed 64-byte array, and length * 2 equal to the input size shows every
// character was consumed. A 64-character key fills bytes 0 to 31 and leaves the rest zero; the
// 128-character signature fills all 64.
std::array<std::uint8_t, 64> from_hex(std::string_view hex) {
  std::array<std::uint8_t, 64> bytes{};
  std::size_t length = 0;
  EXPECT_EQ(
      sodium_hex2bin(bytes.data(), bytes.size(), hex.data(), hex.size(), nullptr, &length, nullptr),
      0);
  EXPECT_EQ(length * 2, hex.size());
  return bytes;
}

// RFC 8032, section 7.1, the second test: a one-byte message.
struct Signed {
  std::array<std::uint8_t, 64> public_key =
      from_hex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c");
  std::array<std::uint8_t, 64> signature = from_hex(
      "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da"
      "085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00");
  std::array<std::uint8_t, 1> message = {0x72};

  // crypto_sign_verify_detached returns 0 only for a valid Ed25519 signature. It reads only the
  // key's first 32 bytes, so the zero tail of public_key has no effect.
  bool verifies() const {
    return crypto_sign_verify_detached(signature.data(), message.data(), message.size(),
                                       public_key.data()) == 0;
  }
};

TEST(SodiumTest, AKnownSignatureVerifiesAndOneChangedByteIsRefused) {
  ASSERT_GE(sodium_init(), 0);
  EXPECT_TRUE(Signed{}.verifies());

  const struct {
    const char* what;
    void (*change)(Signed&);
  } cases[] = {
      {"message", [](Signed& s) { s.message[0] ^= 0x01; }},
      {"signature, first half", [](Signed& s) { s.signature[5] ^= 0x80; }},
      {"signature, second half", [](Signed& s) { s.signature[40] ^= 0x01; }},
      {"public key", [](Signed& s) { s.public_key[0] ^= 0x01; }},
  };
  // Each case flips one bit of a fresh copy, so a refusal comes from that bit alone. Byte 5 lies
  // in the signature's first 32 bytes and byte 40 in its second 32.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Signed changed;
    c.change(changed);
    EXPECT_FALSE(changed.verifies());
  }
}

}  // namespace
}  // namespace zintrel
