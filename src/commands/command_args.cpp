/*
 * Reads command arguments from a call's JSON body. find_json_arg finds a key and refuses byte
 * bodies and missing required keys. The typed readers hand a converter to the header's record
 * templates, which turn a conversion fault into the invalid-args text. The converters here only
 * adapt the json_* readers to the RecordReader function-pointer type.
 */
#include "commands/command_args.h"

#include <variant>

#include "common/json_read.h"

namespace zintrel {
namespace {

// The typed readers with the reader's own default words, as RecordReader functions.
JsonResult<std::string> to_string(const JsonValue& v) { return json_string(v); }
JsonResult<bool> to_bool(const JsonValue& v) { return json_bool(v); }
JsonResult<std::uint32_t> to_u32(const JsonValue& v) { return json_u32(v); }
JsonResult<std::uint64_t> to_u64(const JsonValue& v) { return json_u64(v); }

}  // namespace

std::string invalid_args_text(std::string_view command, std::string_view key,
                              std::string_view cause) {
  // Example: command "clean", key "id" and cause "x" give "invalid args `id` for command `clean`:
  // x".
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(command).append("`: ").append(cause);
  return text;
}

std::string state_not_managed_text(std::string_view command, std::string_view key) {
  std::string text = "state not managed for field `";
  text.append(key)
      .append("` on command `")
      .append(command)
      .append("`. You must call `.manage()` before using this command");
  return text;
}

// The value under `key`; nullptr when it is missing. A byte body or, for a required argument,
// a missing key is the invalid-args text.
Result<const JsonValue*> find_json_arg(const host::CommandCall& call, std::string_view key,
                                       bool required) {
  // Only a JsonValue body holds keys; any other alternative of the variant counts as the byte
  // body.
  const JsonValue* args = std::get_if<JsonValue>(&call.args);
  if (args == nullptr) {
    return Fail(invalid_args_text(call.name, key,
                                  "command " + call.name + " expected a value for key " +
                                      std::string(key) + " but the IPC call used a bytes payload"));
  }
  const JsonValue* found = nullptr;
  // Arguments that are not an object, such as an array or a string, are searched as holding no
  // key, so a required key then fails as missing.
  if (args->kind() == JsonKind::object) {
    for (const JsonMember& member : args->members()) {
      // The loop does not stop at a match: when a key is given twice, the last member wins.
      if (member.key == key) found = &member.value;
    }
  }
  // A missing optional key returns nullptr as a success.
  if (found == nullptr && required) {
    return Fail(invalid_args_text(
        call.name, key, "command " + call.name + " missing required key " + std::string(key)));
  }
  return found;
}

Result<std::string> read_string_arg(const host::CommandCall& call, std::string_view key) {
  return read_record_arg<std::string>(call, key, to_string);
}
Result<bool> read_bool_arg(const host::CommandCall& call, std::string_view key) {
  return read_record_arg<bool>(call, key, to_bool);
}
Result<std::uint32_t> read_u32_arg(const host::CommandCall& call, std::string_view key) {
  return read_record_arg<std::uint32_t>(call, key, to_u32);
}
Result<std::uint64_t> read_u64_arg(const host::CommandCall& call, std::string_view key) {
  return read_record_arg<std::uint64_t>(call, key, to_u64);
}
Result<std::optional<std::uint32_t>> read_optional_u32_arg(const host::CommandCall& call,
                                                           std::string_view key) {
  return read_optional_record_arg<std::uint32_t>(call, key, to_u32);
}
Result<std::optional<std::uint64_t>> read_optional_u64_arg(const host::CommandCall& call,
                                                           std::string_view key) {
  return read_optional_record_arg<std::uint64_t>(call, key, to_u64);
}
Result<std::vector<std::string>> read_string_list_arg(const host::CommandCall& call,
                                                      std::string_view key) {
  // json_string_list is passed directly, since it already has the RecordReader shape.
  return read_record_arg<std::vector<std::string>>(call, key, json_string_list);
}

}  // namespace zintrel
