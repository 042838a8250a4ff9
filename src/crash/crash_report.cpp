/*
 * Builds crash reports, blanks the user's profile path and name out of their messages, and turns
 * reports into one compact JSON line and back. build_crash_report reads USERPROFILE and USERNAME
 * and hands them to redact_user_paths, which relies on replace_ignoring_case; that function finds
 * matches in lowered copies and falls back to exact matching through replace_exact when lowering
 * changes any byte length. parse_crash_report_line gives nothing for a line with a missing or
 * mistyped field, never a partial report.
 */
#include "crash/crash_report.h"

#include "common/json.h"
#include "common/json_read.h"
#include "common/json_write.h"
#include "common/unicode_case.h"
#include "platform/environment.h"

namespace zintrel {
namespace {

bool is_char_boundary(std::string_view text, std::size_t index) {
  // A byte of the form 10xxxxxx continues a UTF-8 sequence; any other byte, or an index at or past
  // the end, starts a character.
  return index >= text.size() || (static_cast<unsigned char>(text[index]) & 0xC0) != 0x80;
}

std::string replace_exact(std::string_view text, std::string_view needle,
                          std::string_view replacement) {
  std::string out;
  std::size_t from = 0;
  // Each match contributes the text before it plus the replacement, and the search resumes after
  // the match, so matches never overlap. An empty needle would match at every offset;
  // replace_ignoring_case returns before calling with one.
  for (std::size_t at; (at = text.find(needle, from)) != std::string_view::npos;
       from = at + needle.size()) {
    out.append(text.substr(from, at - from));
    out.append(replacement);
  }
  out.append(text.substr(from));
  return out;
}

}  // namespace

std::string replace_ignoring_case(std::string_view text, std::string_view needle,
                                  std::string_view replacement) {
  // An empty needle would match at every offset, so the text comes back unchanged.
  if (needle.empty()) return std::string(text);
  const std::string lower_text = to_lower_full(text);
  const std::string lower_needle = to_lower_full(needle);
  // Once a lowered copy differs in byte length, offsets in it no longer line up with the input, so
  // the match falls back to exact, case-sensitive comparison.
  if (lower_text.size() != text.size() || lower_needle.size() != needle.size()) {
    return replace_exact(text, needle, replacement);
  }
  // Byte offsets of the lowered text stand for the same offsets of the input. A match that
  // would cut a character of the input in two (possible only when length changes of single
  // characters cancel out) is not taken, so the result stays valid UTF-8.
  std::string out;
  std::size_t copied = 0;
  std::size_t search = 0;
  // Example: text "A-Foo-b" and needle "foo" lower to "a-foo-b", which matches at 2; input bytes 2
  // to 5 become the replacement, giving "A-" + replacement + "-b".
  while (search <= lower_text.size()) {
    const std::size_t at = lower_text.find(lower_needle, search);
    if (at == std::string::npos) break;
    const std::size_t end = at + lower_needle.size();
    if (!is_char_boundary(text, at) || !is_char_boundary(text, end)) {
      // Moves only one byte past the rejected start, so a later match that falls on character
      // boundaries can still be found.
      search = at + 1;
      continue;
    }
    out.append(text.substr(copied, at - copied));
    out.append(replacement);
    // Both the copy point and the search point move to the match's end, which keeps matches from
    // overlapping.
    copied = search = end;
  }
  out.append(text.substr(copied));
  return out;
}

std::string redact_user_paths(std::string_view text, const std::optional<std::string>& profile,
                              const std::optional<std::string>& user) {
  std::string out(text);
  // Example: profile "C:\Users\x" and user "x" turn "C:\Users\x\a.txt" into "%USERPROFILE%\a.txt";
  // the other order would leave "C:\Users\<user>\a.txt".
  if (profile && !profile->empty()) out = replace_ignoring_case(out, *profile, "%USERPROFILE%");
  if (user && !user->empty()) out = replace_ignoring_case(out, *user, "<user>");
  return out;
}

CrashReport build_crash_report(std::string process, std::string_view message, std::string location,
                               std::string thread, std::uint64_t ts, std::string version) {
  const auto profile = platform::get_env("USERPROFILE");
  const auto user = platform::get_env("USERNAME");
  return CrashReport{ts,
                     std::move(version),
                     std::move(process),
                     redact_user_paths(message, profile, user),
                     std::move(location),
                     std::move(thread)};
}

Result<std::string> serialize_crash_report(const CrashReport& report) {
  const Json json = {
      {"ts", report.ts},           {"version", report.version},   {"process", report.process},
      {"message", report.message}, {"location", report.location}, {"thread", report.thread}};
  return write_json(json, JsonLayout::compact);
}

std::optional<CrashReport> parse_crash_report_line(std::string_view line) {
  auto value = parse_json(line);
  if (!value.ok()) return std::nullopt;
  auto record = JsonObjectReader::open(
      *value, "struct CrashReport", {"ts", "version", "process", "message", "location", "thread"});
  if (!record.ok()) return std::nullopt;
  auto ts = record->required_u64("ts");
  auto version = record->required_string("version");
  auto process = record->required_string("process");
  auto message = record->required_string("message");
  auto location = record->required_string("location");
  auto thread = record->required_string("thread");
  // All six fields are read before any check, and a single failed field discards the whole line.
  if (!ts.ok() || !version.ok() || !process.ok() || !message.ok() || !location.ok() ||
      !thread.ok()) {
    return std::nullopt;
  }
  return CrashReport{*ts, *version, *process, *message, *location, *thread};
}

}  // namespace zintrel
