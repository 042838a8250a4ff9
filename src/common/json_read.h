// Strict JSON reading for the program's own files and lines. Unlike a plain parser it keeps
// every object member in file order (duplicates included), tells integers, unsigned integers
// and fractions apart, and knows where each value stands, so that a fault found after parsing
// (a missing member, a member given twice, a wrong type) is reported with its line and column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_write.h"
#include "common/result.h"

namespace zintrel {

// Line (from 1) and column (from 1, in bytes) of the last character of a token or value: the
// closing quote of a string or key, the last digit of a number, the closing bracket of an array
// or object. A fault at a line feed, or at the end of a text ending with one, stands at
// column 0 of the next line; the empty text's position is line 1 column 0.
struct JsonPosition {
  std::size_t line = 1;
  std::size_t column = 0;
};

// A fault in JSON text: what is wrong, and where.
struct JsonError {
  std::string description;
  JsonPosition position;

  // "<description> at line <line> column <column>".
  std::string text() const;
};

template <class T>
using JsonResult = Expected<T, JsonError>;

enum class JsonKind { null, boolean, integer, unsigned_integer, floating, string, array, object };

struct JsonMember;

// One parsed value. Non-negative integers are `unsigned_integer`, negative ones `integer`, and
// anything written with a fraction or exponent is `floating` (so 1.0 is not an integer).
class JsonValue {
 public:
  JsonKind kind() const { return kind_; }
  JsonPosition position() const { return position_; }

  bool is_null() const { return kind_ == JsonKind::null; }
  bool as_bool() const { return boolean_; }
  std::int64_t as_int() const { return integer_; }
  std::uint64_t as_unsigned() const { return unsigned_; }
  double as_double() const { return floating_; }
  const std::string& as_string() const { return string_; }
  const std::vector<JsonValue>& items() const { return items_; }
  const std::vector<JsonMember>& members() const { return members_; }

  // How fault messages name this value: `string "abc"`, `integer `-1``, `floating point `1.5``,
  // `boolean `true``, `null`, `a sequence`, `a map`.
  std::string describe() const;

  // The value as an ordered Json document; of members given twice, the last one wins.
  Json to_json() const;

 private:
  friend class JsonTreeBuilder;
  JsonKind kind_ = JsonKind::null;
  JsonPosition position_;
  bool boolean_ = false;
  std::int64_t integer_ = 0;
  std::uint64_t unsigned_ = 0;
  double floating_ = 0;
  std::string string_;
  std::vector<JsonValue> items_;
  std::vector<JsonMember> members_;
};

struct JsonMember {
  std::string key;
  JsonPosition key_position;
  JsonValue value;
};

// Parses exactly one JSON value; white space (blank, tab, CR, LF) may surround it, anything else
// after it is a fault. Strings must be valid UTF-8. No byte order mark, no comments, at most 128
// nested arrays and objects.
//
// A fault stands at the byte where reading stopped (the last byte of the text when it ended too
// early) and reads as one of: "expected value", "invalid literal", "key must be a string",
// "expected `:`", "expected `,` or `}`", "expected `,` or `]`", "trailing comma",
// "trailing characters", "EOF while parsing a value" (also: a string, an object, an array),
// "number out of range", "nesting too deep", "invalid number: expected ...", or
// "invalid string: ..." (for example "invalid string: ill-formed UTF-8 byte").
[[nodiscard]] JsonResult<JsonValue> parse_json(std::string_view text);

// Fault texts shared by all typed readers, in one wording.
JsonError json_invalid_type(const JsonValue& value, std::string_view expected);
JsonError json_invalid_value(const JsonValue& value, std::string_view expected);

// "invalid length <n>, expected <record> with <wanted> elements": an array read as a record
// whose number of values is wrong.
JsonError json_invalid_length(const JsonValue& array, std::string_view record, std::size_t wanted);

// Typed access to single values. `expected` names what was wanted in the fault text; the
// defaults are the reader's own words ("a string", "a boolean", "u64", "u32").
JsonResult<std::string> json_string(const JsonValue& value, std::string_view expected = "a string");
JsonResult<bool> json_bool(const JsonValue& value, std::string_view expected = "a boolean");
JsonResult<std::uint64_t> json_u64(const JsonValue& value, std::string_view expected = "u64");
JsonResult<std::uint32_t> json_u32(const JsonValue& value, std::string_view expected = "u32");
// An array of strings, in order; one element of another type refuses the whole list.
JsonResult<std::vector<std::string>> json_string_list(const JsonValue& value);

// How a record treats a member that occurs twice.
enum class DuplicateKeys {
  refuse,     // a known member twice is a fault: "duplicate field `name`"
  last_wins,  // maps: the last occurrence counts
};

// Reads the members of one object as a record with named fields. Members it is not asked
// about are ignored, and may occur any number of times. The reader refers to the value it was
// opened on, which must outlive it.
class JsonObjectReader {
 public:
  // Fails with an invalid-type fault naming `expected` when `value` is not an object. With
  // DuplicateKeys::refuse, each of `known_fields` may occur at most once; the first one given
  // again is the fault "duplicate field `name`" at that second key.
  static JsonResult<JsonObjectReader> open(const JsonValue& value, std::string_view expected,
                                           std::initializer_list<std::string_view> known_fields,
                                           DuplicateKeys duplicates = DuplicateKeys::refuse);

  // The member's value, or nullptr when absent. Of a member given twice, the first with
  // DuplicateKeys::refuse (which only happens to members not in `known_fields`), the last with
  // DuplicateKeys::last_wins.
  const JsonValue* find(std::string_view key) const;
  // The member's value; absent is the fault "missing field `key`" at the object's end.
  JsonResult<const JsonValue*> required(std::string_view key) const;

  JsonResult<std::string> required_string(std::string_view key) const;
  JsonResult<bool> required_bool(std::string_view key) const;
  JsonResult<std::uint64_t> required_u64(std::string_view key) const;
  JsonResult<std::uint32_t> required_u32(std::string_view key) const;
  // Absent and null both give nullopt.
  JsonResult<std::optional<std::string>> optional_string(std::string_view key) const;
  JsonResult<std::optional<bool>> optional_bool(std::string_view key) const;
  JsonResult<std::optional<std::uint32_t>> optional_u32(std::string_view key) const;

  const JsonValue& object() const { return *object_; }

 private:
  JsonObjectReader(const JsonValue& object, DuplicateKeys duplicates)
      : object_(&object), duplicates_(duplicates) {}
  const JsonValue* object_;
  DuplicateKeys duplicates_;
};

}  // namespace zintrel
