// One recorded panic and its one-line JSON form, with the user's folder and name blanked out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace zintrel {

struct CrashReport {
  std::uint64_t ts = 0;
  std::string version;   // the program's version
  std::string process;   // "app" or "elevated"
  std::string message;   // redacted
  std::string location;  // "file:line"
  std::string thread;    // the thread's name, "main" or "unnamed"

  friend bool operator==(const CrashReport&, const CrashReport&) = default;
};

// A report whose message went through redact_user_paths with USERPROFILE and USERNAME as they
// are now (unset or not valid Unicode counts as absent). The other fields are copied as given.
CrashReport build_crash_report(std::string process, std::string_view message, std::string location,
                               std::string thread, std::uint64_t ts, std::string version);

// Replaces the profile path by "%USERPROFILE%", then the user name by "<user>", ignoring case;
// an absent or empty value is not replaced. The profile goes first because it holds the name.
std::string redact_user_paths(std::string_view text, const std::optional<std::string>& profile,
                              const std::optional<std::string>& user);

// Replaces every occurrence of `needle`, compared after full Unicode lower-casing, by
// `replacement`, left to right without overlap; text outside the matches keeps its case. When
// lower-casing changes the byte length of the text or the needle, matches are exact instead.
std::string replace_ignoring_case(std::string_view text, std::string_view needle,
                                  std::string_view replacement);

// Compact JSON, keys in the order ts, version, process, message, location, thread.
[[nodiscard]] Result<std::string> serialize_crash_report(const CrashReport& report);

// One line of the crash log back into a report; nothing unless it is one object with all six
// keys of the right types, none given twice (other keys are ignored).
std::optional<CrashReport> parse_crash_report_line(std::string_view line);

}  // namespace zintrel
