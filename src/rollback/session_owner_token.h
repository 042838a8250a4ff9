// Which run of the program owns the gaming preset that a game session applied. The rollback
// store records the token beside the preset's snapshot, so that a session's end restores only the
// preset that this very session applied, and a later run can tell whether the owning run still
// lives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"

namespace zintrel {

// ASCII text of at most 128 bytes: "gs-" + process id + "-" + the process's start time (whole
// seconds since 1970, 0 when unknown) + "-" + when the token was made (nanoseconds since 1970)
// + "-" + a sequence number of this run. Two tokens are the same only when equal byte for byte.
using SessionOwnerToken = std::string;

// Success when `text` has the token's form: five "-"-separated fields, the first "gs", the
// others non-empty runs of ASCII digits that fit an unsigned 32-bit number other than 0, an
// unsigned 64-bit, an unsigned 128-bit and an unsigned 64-bit number; leading zeros allowed.
// Otherwise "invalid game-session owner token". The fields are checked, not handed back.
[[nodiscard]] Status parse_session_owner_token(std::string_view text);

// A new token for the process `process_id` that started at `process_start_time`, made now.
// Each call takes the next number of a process-wide sequence that starts at 1, so tokens of one
// run differ even when the clock does not advance between them. Safe to call from any thread.
SessionOwnerToken make_session_owner_token(std::uint32_t process_id,
                                           std::uint64_t process_start_time);

}  // namespace zintrel
