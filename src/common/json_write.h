// Writing JSON with a fixed key order, compact or with a two-space indent.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "common/result.h"

namespace zintrel {

// Objects keep their keys in insertion order, which is the order the program's files and
// replies fix for each record.
using Json = nlohmann::ordered_json;

enum class JsonLayout {
  compact,   // no blanks between tokens
  indented,  // two-space indent, one key per line, ": " between key and value, "[]" when empty
};

// A single-precision value as the shortest decimal that reads back as the same float (12.3, not
// the nearest double of the float; a whole value keeps ".0"), or null when it is not finite.
Json float_json(float value);

// Non-ASCII text is written as UTF-8, never as \u escapes. Fails (with a text saying why) only
// when a string holds bytes that are not valid UTF-8.
[[nodiscard]] Result<std::string> write_json(const Json& value, JsonLayout layout);

// Compact, with every byte that is not valid UTF-8 written as U+FFFD: for texts that must reach
// the page whatever they hold.
std::string write_json_lossy(const Json& value);

}  // namespace zintrel
