// Test-only signing of update files: key pairs and signature files in the form the updater
// verifies, so that tests sign their own updates. The program's own release key is made and
// kept outside the repository; nothing here is part of the program.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"

namespace zintrel::update_signer {

// "Ed" signs the file itself, "ED" its BLAKE2b-512 hash.
enum class SignatureAlgorithm { file, prehashed };

struct KeyPair {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> public_key{};
  std::array<std::uint8_t, 64> secret_key{};

  // The public half as UpdaterSettings::pubkey holds it: the Base64 of the two-line key file.
  std::string public_key_setting() const;
  // Both halves and the id as one Base64 text, and back (for the command-line signer).
  std::string serialize() const;
  [[nodiscard]] static Result<KeyPair> deserialize(std::string_view text);
};

// A fresh key pair with a random key id.
[[nodiscard]] Result<KeyPair> generate_key_pair();

// The Base64 text of the signature file of `file`, as the release feed carries it.
[[nodiscard]] std::string sign(const KeyPair& key, std::string_view file,
                               SignatureAlgorithm algorithm,
                               std::string_view trusted_comment = "timestamp:0");

}  // namespace zintrel::update_signer
