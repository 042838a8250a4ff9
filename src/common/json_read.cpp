#include "common/json_read.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

#include "common/hex.h"
#include "common/json.h"

namespace zintrel {
namespace {

// Deeper documents are refused rather than risk the stack: JsonValue and the code walking it
// recurse once per level.
constexpr std::size_t kMaxDepth = 128;

// How far nlohmann's lexer has read. `current` is the position after the last byte it took
// (column 0 right after a line feed), `previous` the position before that byte.
//
// The lexer reads one byte past the end of a number to see where the number ends (and takes
// nothing past any other token), so at a number's event its last digit is at `previous`,
// unless the input ended right after it. `exhausted` tells the two apart.
struct InputCursor {
  JsonPosition current;
  JsonPosition previous;
  std::size_t taken = 0;  // bytes
  bool exhausted = false;

  void take(char byte) {
    ++taken;
    previous = current;
    if (byte == '\n') {
      ++current.line;
      current.column = 0;
    } else {
      ++current.column;
    }
  }

  JsonPosition number_end() const { return exhausted ? current : previous; }
};

// The input iterator handed to nlohmann: reads the text and moves the cursor along.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator(const char* at, InputCursor* cursor) : at_(at), cursor_(cursor) {}

  reference operator*() const { return *at_; }
  CountingIterator& operator++() {
    cursor_->take(*at_);
    ++at_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }

  // nlohmann compares with the end before each read; a match means it asked for a byte past
  // the last one.
  friend bool operator==(const CountingIterator& a, const CountingIterator& b) {
    const bool same = a.at_ == b.at_;
    if (same) a.cursor_->exhausted = true;
    return same;
  }

 private:
  const char* at_;
  InputCursor* cursor_;
};

// nlohmann's fault message taken apart. Its parser words faults as
// "syntax error while parsing <context> - <detail>[; expected <token>]", where the detail is
// either "unexpected <token>" or the lexer's own message followed by "; last read: '<bytes>'".
struct NlohmannFault {
  std::string_view context;
  std::string_view unexpected;     // the token met, when the parser refused a token
  std::string_view lexer_message;  // when the lexer refused the bytes
};

std::string_view strip_exception_prefix(std::string_view what) {
  // "[json.exception.parse_error.101] parse error at line 1, column 2: <body>"
  const std::size_t close = what.find("] ");
  if (what.starts_with('[') && close != std::string_view::npos) what.remove_prefix(close + 2);
  if (what.starts_with("parse error")) {
    const std::size_t colon = what.find(": ");
    if (colon != std::string_view::npos) what.remove_prefix(colon + 2);
  }
  return what;
}

NlohmannFault split_fault(std::string_view body) {
  NlohmannFault fault;
  constexpr std::string_view kSyntax = "syntax error while parsing ";
  if (!body.starts_with(kSyntax)) {
    fault.lexer_message = body;
    return fault;
  }
  body.remove_prefix(kSyntax.size());
  const std::size_t dash = body.find(" - ");
  if (dash == std::string_view::npos) {
    fault.lexer_message = body;
    return fault;
  }
  fault.context = body.substr(0, dash);
  std::string_view detail = body.substr(dash + 3);
  constexpr std::string_view kUnexpected = "unexpected ";
  if (detail.starts_with(kUnexpected)) {
    detail.remove_prefix(kUnexpected.size());
    fault.unexpected = detail.substr(0, detail.find("; expected "));
  } else {
    fault.lexer_message = detail.substr(0, detail.find("; last read: "));
  }
  return fault;
}

// What a token that does not belong there means in each parser context.
std::string misplaced_token_phrase(std::string_view context) {
  if (context == "object key") return "key must be a string";
  if (context == "object separator") return "expected `:`";
  if (context == "object") return "expected `,` or `}`";
  if (context == "array") return "expected `,` or `]`";
  return "expected value";
}

std::string eof_phrase(std::string_view context) {
  if (context.starts_with("object")) return "EOF while parsing an object";
  if (context == "array") return "EOF while parsing an array";
  return "EOF while parsing a value";
}

// The lexer's messages, shortened where nlohmann says more than a fault text needs.
// `in_word` tells whether the byte refused follows a letter.
std::string lexer_phrase(std::string_view message, std::string_view context, bool in_word) {
  if (message == "invalid literal") {
    // The lexer takes a byte for the start of true, false or null and fails on a later one;
    // any other byte fails at once, where it simply cannot stand.
    if (context == "value" && in_word) return "invalid literal";
    return misplaced_token_phrase(context);
  }
  constexpr std::string_view kControl = "invalid string: control character ";
  if (message.starts_with(kControl)) {
    const std::size_t name_end = message.find(')');
    if (name_end != std::string_view::npos) {
      return std::string(message.substr(0, name_end + 1)) + " must be escaped";
    }
  }
  constexpr std::string_view kNumber = "invalid number; ";
  if (message.starts_with(kNumber)) {
    return "invalid number: " + std::string(message.substr(kNumber.size()));
  }
  return std::string(message);
}

// Formats a double the way fault texts show it: the shortest digits that read back the same,
// plain notation from 1e-5 up to below 1e16 (with ".0" when whole), else "1.5e-7" and "1e300".
std::string format_double(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[64];
  const auto converted =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view text(buffer, static_cast<std::size_t>(converted.ptr - buffer));
  std::string sign;
  if (text.starts_with('-')) {
    sign = "-";
    text.remove_prefix(1);
  }
  // "d.ddde+XX"
  const std::size_t e = text.find('e');
  std::string digits(text.substr(0, e));
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  std::string_view exponent_text = text.substr(e + 1);
  if (exponent_text.starts_with('+')) exponent_text.remove_prefix(1);
  int exponent = 0;
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);

  const int length = static_cast<int>(digits.size());
  if (exponent >= -5 && exponent < 16) {
    if (exponent < 0) return sign + "0." + std::string(-exponent - 1, '0') + digits;
    if (exponent + 1 >= length) {
      return sign + digits + std::string(exponent + 1 - length, '0') + ".0";
    }
    return sign + digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
  }
  std::string mantissa = digits.substr(0, 1);
  if (length > 1) mantissa += "." + digits.substr(1);
  return sign + mantissa + "e" + std::to_string(exponent);
}

// Quotes text the way fault texts show strings: double quotes, with quotes, backslashes and
// control characters escaped.
std::string quote(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          out += "\\u{" + to_hex(static_cast<unsigned char>(c), HexCase::lower) + "}";
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace

// Turns nlohmann's SAX events into a JsonValue tree, giving each value its position.
class JsonTreeBuilder {
 public:
  using Types = nlohmann::json;

  JsonTreeBuilder(std::string_view text, const InputCursor& cursor)
      : text_(text), cursor_(cursor) {}

  bool null() { return add(make(JsonKind::null)); }
  bool boolean(bool value) {
    JsonValue v = make(JsonKind::boolean);
    v.boolean_ = value;
    return add(std::move(v));
  }
  bool number_integer(Types::number_integer_t value) {
    // Only text starting with '-' comes here, so 0 was written "-0". It is kept as -0.0: the
    // sign survives and `integer` keeps meaning "below zero".
    if (value == 0) {
      JsonValue v = make(JsonKind::floating, cursor_.number_end());
      v.floating_ = -0.0;
      return add(std::move(v));
    }
    JsonValue v = make(JsonKind::integer, cursor_.number_end());
    v.integer_ = value;
    return add(std::move(v));
  }
  bool number_unsigned(Types::number_unsigned_t value) {
    JsonValue v = make(JsonKind::unsigned_integer, cursor_.number_end());
    v.unsigned_ = value;
    return add(std::move(v));
  }
  bool number_float(Types::number_float_t value, const Types::string_t& /*text*/) {
    JsonValue v = make(JsonKind::floating, cursor_.number_end());
    v.floating_ = value;
    return add(std::move(v));
  }
  bool string(Types::string_t& value) {
    JsonValue v = make(JsonKind::string);
    v.string_ = std::move(value);
    return add(std::move(v));
  }
  bool binary(Types::binary_t&) {  // only nlohmann's binary formats produce these
    error_ = JsonError{"unexpected binary value", cursor_.current};
    return false;
  }

  bool start_object(std::size_t) { return open(JsonKind::object); }
  bool key(Types::string_t& key) {
    open_.back().members_.push_back(JsonMember{std::move(key), cursor_.current, JsonValue()});
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(JsonKind::array); }
  bool end_array() { return close(); }

  // nlohmann's own position and token text are not used: its token text runs on from
  // earlier tokens, and the cursor already knows where the lexer stands.
  bool parse_error(std::size_t, const std::string&, const Types::exception& e) {
    const NlohmannFault fault = split_fault(strip_exception_prefix(e.what()));
    const bool number_token = fault.unexpected == "number literal" || e.id == 406;
    error_ = JsonError{describe_fault(fault, e.id),
                       number_token ? cursor_.number_end() : cursor_.current};
    return false;
  }

  JsonResult<JsonValue> finish() && {
    if (error_) return Fail(std::move(*error_));
    return std::move(root_);
  }

 private:
  JsonValue make(JsonKind kind) const { return make(kind, cursor_.current); }
  static JsonValue make(JsonKind kind, JsonPosition position) {
    JsonValue v;
    v.kind_ = kind;
    v.position_ = position;
    return v;
  }

  bool add(JsonValue value) {
    if (open_.empty()) {
      root_ = std::move(value);
      done_ = true;
    } else if (open_.back().kind_ == JsonKind::array) {
      open_.back().items_.push_back(std::move(value));
    } else {
      open_.back().members_.back().value = std::move(value);
    }
    return true;
  }

  bool open(JsonKind kind) {
    if (open_.size() >= kMaxDepth) {
      error_ = JsonError{"nesting too deep", cursor_.current};
      return false;
    }
    open_.push_back(make(kind));
    return true;
  }

  bool close() {
    JsonValue value = std::move(open_.back());
    open_.pop_back();
    value.position_ = cursor_.current;
    return add(std::move(value));
  }

  std::string describe_fault(const NlohmannFault& fault, int id) const {
    if (done_) return "trailing characters";
    if (id == 406) return "number out of range";
    if (!fault.unexpected.empty()) {
      if (fault.unexpected == "end of input") return eof_phrase(fault.context);
      if (after_comma(fault)) return "trailing comma";
      return misplaced_token_phrase(fault.context);
    }
    // A lexer fault at the end of the text is the text ending too early.
    if (cursor_.exhausted) {
      return fault.lexer_message.starts_with("invalid string") ? "EOF while parsing a string"
                                                               : eof_phrase(fault.context);
    }
    // The refused byte is the last one taken.
    const std::size_t taken = cursor_.taken;
    const bool in_word = taken > 1 && text_[taken - 2] >= 'a' && text_[taken - 2] <= 'z';
    return lexer_phrase(fault.lexer_message, fault.context, in_word);
  }

  // A closing bracket where a value or key was due can only follow a comma: nlohmann handles
  // "[]" and "{}" before asking for one.
  bool after_comma(const NlohmannFault& fault) const {
    if (open_.empty()) return false;
    if (fault.context == "value") {
      return fault.unexpected == "']'" && open_.back().kind_ == JsonKind::array;
    }
    return fault.context == "object key" && fault.unexpected == "'}'";
  }

  std::string_view text_;
  const InputCursor& cursor_;
  std::vector<JsonValue> open_;  // arrays and objects being filled, innermost last
  JsonValue root_;
  bool done_ = false;
  std::optional<JsonError> error_;
};

std::string JsonError::text() const {
  return description + " at line " + std::to_string(position.line) + " column " +
         std::to_string(position.column);
}

std::string JsonValue::describe() const {
  switch (kind_) {
    case JsonKind::null: return "null";
    case JsonKind::boolean: return boolean_ ? "boolean `true`" : "boolean `false`";
    case JsonKind::integer: return "integer `" + std::to_string(integer_) + "`";
    case JsonKind::unsigned_integer: return "integer `" + std::to_string(unsigned_) + "`";
    case JsonKind::floating: return "floating point `" + format_double(floating_) + "`";
    case JsonKind::string: return "string " + quote(string_);
    case JsonKind::array: return "a sequence";
    case JsonKind::object: return "a map";
  }
  return "null";
}

Json JsonValue::to_json() const {
  switch (kind_) {
    case JsonKind::null: return Json();
    case JsonKind::boolean: return Json(boolean_);
    case JsonKind::integer: return Json(integer_);
    case JsonKind::unsigned_integer: return Json(unsigned_);
    case JsonKind::floating: return Json(floating_);
    case JsonKind::string: return Json(string_);
    case JsonKind::array: {
      Json out = Json::array();
      for (const JsonValue& item : items_) out.push_back(item.to_json());
      return out;
    }
    case JsonKind::object: {
      Json out = Json::object();
      for (const JsonMember& member : members_) out[member.key] = member.value.to_json();
      return out;
    }
  }
  return Json();
}

JsonResult<JsonValue> parse_json(std::string_view text) {
  // nlohmann skips a byte order mark silently; a strict reader refuses it like any other byte
  // that cannot start a value.
  if (text.starts_with('\xEF')) return Fail(JsonError{"expected value", {1, 1}});

  InputCursor cursor;
  JsonTreeBuilder builder(text, cursor);
  const CountingIterator first(text.data(), &cursor);
  const CountingIterator last(text.data() + text.size(), &cursor);
  nlohmann::json::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json,
                            /*strict=*/true, /*ignore_comments=*/false);
  return std::move(builder).finish();
}

JsonError json_invalid_type(const JsonValue& value, std::string_view expected) {
  return JsonError{"invalid type: " + value.describe() + ", expected " + std::string(expected),
                   value.position()};
}

JsonError json_invalid_value(const JsonValue& value, std::string_view expected) {
  return JsonError{"invalid value: " + value.describe() + ", expected " + std::string(expected),
                   value.position()};
}

JsonError json_invalid_length(const JsonValue& array, std::string_view record, std::size_t wanted) {
  return JsonError{"invalid length " + std::to_string(array.items().size()) + ", expected " +
                       std::string(record) + " with " + std::to_string(wanted) + " elements",
                   array.position()};
}

JsonResult<std::vector<std::string>> json_string_list(const JsonValue& value) {
  if (value.kind() != JsonKind::array) return Fail(json_invalid_type(value, "a sequence"));
  std::vector<std::string> items;
  items.reserve(value.items().size());
  for (const JsonValue& item : value.items()) {
    JsonResult<std::string> text = json_string(item);
    if (!text.ok()) return Fail(std::move(text).error());
    items.push_back(std::move(*text));
  }
  return items;
}

JsonResult<std::string> json_string(const JsonValue& value, std::string_view expected) {
  if (value.kind() != JsonKind::string) return Fail(json_invalid_type(value, expected));
  return value.as_string();
}

JsonResult<bool> json_bool(const JsonValue& value, std::string_view expected) {
  if (value.kind() != JsonKind::boolean) return Fail(json_invalid_type(value, expected));
  return value.as_bool();
}

JsonResult<std::uint64_t> json_u64(const JsonValue& value, std::string_view expected) {
  if (value.kind() == JsonKind::unsigned_integer) return value.as_unsigned();
  if (value.kind() == JsonKind::integer) return Fail(json_invalid_value(value, expected));
  return Fail(json_invalid_type(value, expected));
}

JsonResult<std::uint32_t> json_u32(const JsonValue& value, std::string_view expected) {
  JsonResult<std::uint64_t> wide = json_u64(value, expected);
  if (!wide.ok()) return Fail(std::move(wide).error());
  if (*wide > std::numeric_limits<std::uint32_t>::max()) {
    return Fail(json_invalid_value(value, expected));
  }
  return static_cast<std::uint32_t>(*wide);
}

JsonResult<JsonObjectReader> JsonObjectReader::open(
    const JsonValue& value, std::string_view expected,
    std::initializer_list<std::string_view> known_fields, DuplicateKeys duplicates) {
  if (value.kind() != JsonKind::object) return Fail(json_invalid_type(value, expected));
  if (duplicates == DuplicateKeys::refuse) {
    std::vector<std::string_view> seen;
    for (const JsonMember& member : value.members()) {
      const bool known =
          std::find(known_fields.begin(), known_fields.end(), member.key) != known_fields.end();
      if (!known) continue;
      if (std::find(seen.begin(), seen.end(), member.key) != seen.end()) {
        return Fail(JsonError{"duplicate field `" + member.key + "`", member.key_position});
      }
      seen.push_back(member.key);
    }
  }
  return JsonObjectReader(value, duplicates);
}

const JsonValue* JsonObjectReader::find(std::string_view key) const {
  const std::vector<JsonMember>& members = object_->members();
  const auto matches = [key](const JsonMember& member) { return member.key == key; };
  if (duplicates_ == DuplicateKeys::last_wins) {
    const auto it = std::find_if(members.rbegin(), members.rend(), matches);
    return it == members.rend() ? nullptr : &it->value;
  }
  const auto it = std::find_if(members.begin(), members.end(), matches);
  return it == members.end() ? nullptr : &it->value;
}

JsonResult<const JsonValue*> JsonObjectReader::required(std::string_view key) const {
  const JsonValue* value = find(key);
  if (value == nullptr) {
    return Fail(JsonError{"missing field `" + std::string(key) + "`", object_->position()});
  }
  return value;
}

namespace {

// Applies a typed getter to a required member.
template <class T, class Getter>
JsonResult<T> read_required(const JsonObjectReader& reader, std::string_view key, Getter get) {
  JsonResult<const JsonValue*> value = reader.required(key);
  if (!value.ok()) return Fail(std::move(value).error());
  return get(**value);
}

// Applies a typed getter to an optional member; absent and null are both nothing.
template <class T, class Getter>
JsonResult<std::optional<T>> read_optional(const JsonObjectReader& reader, std::string_view key,
                                           Getter get) {
  const JsonValue* value = reader.find(key);
  if (value == nullptr || value->is_null()) return std::optional<T>();
  JsonResult<T> read = get(*value);
  if (!read.ok()) return Fail(std::move(read).error());
  return std::optional<T>(std::move(read).value());
}

JsonResult<std::string> get_string(const JsonValue& v) { return json_string(v); }
JsonResult<bool> get_bool(const JsonValue& v) { return json_bool(v); }
JsonResult<std::uint64_t> get_u64(const JsonValue& v) { return json_u64(v); }
JsonResult<std::uint32_t> get_u32(const JsonValue& v) { return json_u32(v); }

}  // namespace

JsonResult<std::string> JsonObjectReader::required_string(std::string_view key) const {
  return read_required<std::string>(*this, key, get_string);
}
JsonResult<bool> JsonObjectReader::required_bool(std::string_view key) const {
  return read_required<bool>(*this, key, get_bool);
}
JsonResult<std::uint64_t> JsonObjectReader::required_u64(std::string_view key) const {
  return read_required<std::uint64_t>(*this, key, get_u64);
}
JsonResult<std::uint32_t> JsonObjectReader::required_u32(std::string_view key) const {
  return read_required<std::uint32_t>(*this, key, get_u32);
}
JsonResult<std::optional<std::string>> JsonObjectReader::optional_string(
    std::string_view key) const {
  return read_optional<std::string>(*this, key, get_string);
}
JsonResult<std::optional<bool>> JsonObjectReader::optional_bool(std::string_view key) const {
  return read_optional<bool>(*this, key, get_bool);
}
JsonResult<std::optional<std::uint32_t>> JsonObjectReader::optional_u32(
    std::string_view key) const {
  return read_optional<std::uint32_t>(*this, key, get_u32);
}

}  // namespace zintrel
