// Checking an update file against its minisign signature and the configured public key.
#pragma once

#include <string_view>

#include "common/result.h"
#include "config/app_config.h"

namespace zintrel::updater {

inline constexpr std::string_view kOtherKey =
    "The signature was created with a different key than the one provided";
inline constexpr std::string_view kVerificationFailed = "The signature verification failed";

// `signature_base64` is the Base64 text of a signature file: an untrusted comment line, the
// signature line (Base64 of the algorithm id, the key id and the Ed25519 signature), a trusted
// comment line and the global signature line, each ended by LF or CRLF (the last may lack it);
// anything after the fourth line is ignored. The key id is compared first (kOtherKey), then
// the signature over the file ("Ed") or over its BLAKE2b-512 hash ("ED"), then the global
// signature over the signature and the trusted comment (kVerificationFailed). A text that is no
// signature file fails with its own text.
[[nodiscard]] Status verify_signature(std::string_view file, std::string_view signature_base64,
                                      const UpdaterPublicKey& key);

}  // namespace zintrel::updater
