// Reading a command's parameters from its call: wire arguments by key, converted to the type the
// command table names, and the shared states registered with the host. Every failure is the
// text the page receives, before the command's implementation is called.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_read.h"
#include "common/result.h"
#include "host/app_handle.h"
#include "host/command_call.h"

namespace zintrel {

// "invalid args `<key>` for command `<command>`: <cause>".
std::string invalid_args_text(std::string_view command, std::string_view key,
                              std::string_view cause);

// "state not managed for field `<key>` on command `<command>`. You must call `.manage()`
// before using this command".
std::string state_not_managed_text(std::string_view command, std::string_view key);

// Each reader looks `key` up in the call's arguments (exact, case-sensitive; arguments that are
// not a JSON object hold no key; of a key given twice the last counts) and fails with the
// invalid-args text whose cause is one of:
//   a byte body:   "command <name> expected a value for key <key> but the IPC call used a bytes
//                  payload"
//   a missing key: "command <name> missing required key <key>" (required arguments only; an
//                  optional one is then absent, as it is for null)
//   a wrong value: "invalid type: <found>, expected <type>" or "invalid value: <found>,
//                  expected <type>", where <type> is "a string", "a boolean", "u32", "u64" or
//                  "a sequence", and <found> reads like null, integer `5`, floating point
//                  `1.5` or string "x".
// Integers: a negative one, or one above the type's range, is an invalid value; one written
// with a fraction or exponent is an invalid type.
[[nodiscard]] Result<std::string> read_string_arg(const host::CommandCall& call,
                                                  std::string_view key);
[[nodiscard]] Result<bool> read_bool_arg(const host::CommandCall& call, std::string_view key);
[[nodiscard]] Result<std::uint32_t> read_u32_arg(const host::CommandCall& call,
                                                 std::string_view key);
[[nodiscard]] Result<std::uint64_t> read_u64_arg(const host::CommandCall& call,
                                                 std::string_view key);
[[nodiscard]] Result<std::optional<std::uint32_t>> read_optional_u32_arg(
    const host::CommandCall& call, std::string_view key);
[[nodiscard]] Result<std::optional<std::uint64_t>> read_optional_u64_arg(
    const host::CommandCall& call, std::string_view key);
// A JSON array of strings, in order; one element of another type refuses the whole list.
[[nodiscard]] Result<std::vector<std::string>> read_string_list_arg(const host::CommandCall& call,
                                                                    std::string_view key);

// A record argument, read by `convert`, whose fault description becomes the cause. The
// optional form gives nullopt for a missing key and for null.
template <class T>
using RecordReader = JsonResult<T> (*)(const JsonValue& value);
template <class T>
[[nodiscard]] Result<T> read_record_arg(const host::CommandCall& call, std::string_view key,
                                        RecordReader<T> convert);
template <class T>
[[nodiscard]] Result<std::optional<T>> read_optional_record_arg(const host::CommandCall& call,
                                                                std::string_view key,
                                                                RecordReader<T> convert);

// The argument's value as the call holds it (nullptr for an optional one that is missing), or
// the invalid-args text of a byte body or of a missing required key.
[[nodiscard]] Result<const JsonValue*> find_json_arg(const host::CommandCall& call,
                                                     std::string_view key, bool required);

template <class T>
Result<T> read_record_arg(const host::CommandCall& call, std::string_view key,
                          RecordReader<T> convert) {
  Result<const JsonValue*> value = find_json_arg(call, key, true);
  if (!value.ok()) return Fail(std::move(value).error());
  JsonResult<T> record = convert(**value);
  if (!record.ok()) return Fail(invalid_args_text(call.name, key, record.error().description));
  return std::move(*record);
}

template <class T>
Result<std::optional<T>> read_optional_record_arg(const host::CommandCall& call,
                                                  std::string_view key, RecordReader<T> convert) {
  Result<const JsonValue*> value = find_json_arg(call, key, false);
  if (!value.ok()) return Fail(std::move(value).error());
  if (*value == nullptr || (*value)->is_null()) return std::optional<T>();
  JsonResult<T> record = convert(**value);
  if (!record.ok()) return Fail(invalid_args_text(call.name, key, record.error().description));
  return std::optional<T>(std::move(*record));
}

// The shared state of type T registered with the host, or the state-error text alone.
template <class T>
[[nodiscard]] Result<std::shared_ptr<T>> read_state(host::AppHandle& app,
                                                    const host::CommandCall& call,
                                                    std::string_view key) {
  std::shared_ptr<T> state = app.states().get<T>();
  if (!state) return Fail(state_not_managed_text(call.name, key));
  return state;
}

}  // namespace zintrel
