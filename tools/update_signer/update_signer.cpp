/*
 * Builds minisign-style key and signature files with libsodium, each returned as Base64 text. A
 * KeyPair holds an 8-byte id, a 32-byte Ed25519 public key and a 64-byte secret key. serialize and
 * deserialize store these as 104 concatenated bytes. sign makes two detached signatures: one over
 * the file or its hash, and a global one over that signature followed by the trusted comment.
 */
#include "update_signer.h"

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/base64.h"

namespace zintrel::update_signer {
namespace {

template <std::size_t N>
void append(std::string& to, const std::array<std::uint8_t, N>& bytes) {
  to.append(bytes.begin(), bytes.end());
}

std::string key_id_hex(const std::array<std::uint8_t, 8>& id) {
  // The comment names the id as the hex digits of its little-endian value.
  std::string hex;
  // Bytes are written from index 7 down to 0. An id whose only nonzero byte is id[0] = 0x01 prints
  // as "0000000000000001". Three chars hold two hex digits and the NUL.
  for (int i = 7; i >= 0; --i) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", id[static_cast<std::size_t>(i)]);
    hex += digits;
  }
  return hex;
}

}  // namespace

std::string KeyPair::public_key_setting() const {
  // The key line is 42 bytes: "Ed", then the 8-byte id, then the 32-byte public key. It is
  // Base64-encoded inside the two-line file, and the whole file is Base64-encoded again.
  std::string key_line = "Ed";
  append(key_line, key_id);
  append(key_line, public_key);
  const std::string file = "untrusted comment: minisign public key: " + key_id_hex(key_id) + "\n" +
                           base64_encode(key_line) + "\n";
  return base64_encode(file);
}

std::string KeyPair::serialize() const {
  std::string bytes;
  append(bytes, key_id);
  append(bytes, public_key);
  append(bytes, secret_key);
  return base64_encode(bytes);
}

Result<KeyPair> KeyPair::deserialize(std::string_view text) {
  auto bytes = base64_decode(text);
  // The length must be exactly 104; id, public key and secret key start at offsets 0, 8 and 40.
  if (!bytes.ok() || bytes->size() != 8 + 32 + 64) return Fail("not a serialized key pair");
  KeyPair key;
  std::copy_n(bytes->begin(), 8, key.key_id.begin());
  std::copy_n(bytes->begin() + 8, 32, key.public_key.begin());
  std::copy_n(bytes->begin() + 40, 64, key.secret_key.begin());
  return key;
}

Result<KeyPair> generate_key_pair() {
  // sodium_init returns 0, or 1 when already initialised; only a negative value means failure.
  if (sodium_init() < 0) return Fail("libsodium could not start");
  KeyPair key;
  crypto_sign_keypair(key.public_key.data(), key.secret_key.data());
  randombytes_buf(key.key_id.data(), key.key_id.size());
  return key;
}

std::string sign(const KeyPair& key, std::string_view file, SignatureAlgorithm algorithm,
                 std::string_view trusted_comment) {
  if (sodium_init() < 0) return "";
  std::vector<unsigned char> message(file.begin(), file.end());
  if (algorithm == SignatureAlgorithm::prehashed) {
    // The prehashed form signs a 64-byte unkeyed BLAKE2b hash of the file instead of the file
    // itself.
    std::vector<unsigned char> hash(crypto_generichash_BYTES_MAX);
    crypto_generichash(hash.data(), hash.size(), message.data(), message.size(), nullptr, 0);
    message = std::move(hash);
  }
  std::array<std::uint8_t, 64> signature{};
  crypto_sign_detached(signature.data(), nullptr, message.data(), message.size(),
                       key.secret_key.data());

  // The global signature covers the 64 signature bytes followed by the trusted comment, which
  // binds the comment to this signature.
  std::string global_message(signature.begin(), signature.end());
  global_message += trusted_comment;
  std::array<std::uint8_t, 64> global{};
  crypto_sign_detached(global.data(), nullptr,
                       reinterpret_cast<const unsigned char*>(global_message.data()),
                       global_message.size(), key.secret_key.data());

  // This gives a 74-byte line: the two-letter algorithm tag, then the 8-byte key id, then the
  // 64-byte signature.
  std::string signature_line = algorithm == SignatureAlgorithm::file ? "Ed" : "ED";
  append(signature_line, key.key_id);
  append(signature_line, signature);
  std::string global_line;
  append(global_line, global);
  const std::string text = "untrusted comment: signature from the test signer\n" +
                           base64_encode(signature_line) +
                           "\ntrusted comment: " + std::string(trusted_comment) + "\n" +
                           base64_encode(global_line) + "\n";
  return base64_encode(text);
}

}  // namespace zintrel::update_signer
