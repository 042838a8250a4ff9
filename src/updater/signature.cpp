#include "updater/signature.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "common/base64.h"
#include "common/lines.h"

namespace zintrel::updater {
namespace {

constexpr std::string_view kNotASignature = "the update's signature is not a minisign signature";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

struct SignatureFile {
  std::array<std::uint8_t, 2> algorithm{};
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;  // after its prefix
  std::array<std::uint8_t, 64> global_signature{};
};

Result<SignatureFile> read_signature_file(std::string_view signature_base64) {
  auto decoded = base64_decode(signature_base64);
  if (!decoded.ok()) return Fail(kNotASignature);
  const std::string text(decoded->begin(), decoded->end());
  // The format is its first four lines; what follows them (a blank line, more text) is ignored,
  // as the signing tool itself reads the file.
  const std::vector<std::string_view> lines = split_lines(text);
  if (lines.size() < 4 || !lines[0].starts_with("untrusted comment: ") ||
      !lines[2].starts_with(kTrustedPrefix)) {
    return Fail(kNotASignature);
  }
  auto signature = base64_decode(lines[1]);
  auto global = base64_decode(lines[3]);
  if (!signature.ok() || signature->size() != 74 || !global.ok() || global->size() != 64) {
    return Fail(kNotASignature);
  }
  SignatureFile file;
  std::copy_n(signature->begin(), 2, file.algorithm.begin());
  std::copy_n(signature->begin() + 2, 8, file.key_id.begin());
  std::copy_n(signature->begin() + 10, 64, file.signature.begin());
  file.trusted_comment = lines[2].substr(kTrustedPrefix.size());
  std::copy(global->begin(), global->end(), file.global_signature.begin());
  const bool known = (file.algorithm[0] == 'E' && file.algorithm[1] == 'd') ||
                     (file.algorithm[0] == 'E' && file.algorithm[1] == 'D');
  if (!known) return Fail(kNotASignature);
  return file;
}

bool verifies(std::span<const std::uint8_t> signature, const unsigned char* message,
              std::size_t length, const std::array<std::uint8_t, 32>& key) {
  return crypto_sign_verify_detached(signature.data(), message, length, key.data()) == 0;
}

}  // namespace

Status verify_signature(std::string_view file, std::string_view signature_base64,
                        const UpdaterPublicKey& key) {
  if (sodium_init() < 0) return Fail("the signature library could not start");
  auto signature = read_signature_file(signature_base64);
  if (!signature.ok()) return Fail(std::move(signature).error());
  if (signature->key_id != key.key_id) return Fail(kOtherKey);

  const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
  bool valid = false;
  if (signature->algorithm[1] == 'd') {
    valid = verifies(signature->signature, bytes, file.size(), key.key);
  } else {
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash(hash.data(), hash.size(), bytes, file.size(), nullptr, 0);
    valid = verifies(signature->signature, hash.data(), hash.size(), key.key);
  }
  if (!valid) return Fail(kVerificationFailed);

  // The trusted comment is bound to the signature by the global signature.
  std::string global_message(signature->signature.begin(), signature->signature.end());
  global_message += signature->trusted_comment;
  if (!verifies(signature->global_signature,
                reinterpret_cast<const unsigned char*>(global_message.data()),
                global_message.size(), key.key)) {
    return Fail(kVerificationFailed);
  }
  return Ok();
}

}  // namespace zintrel::updater
