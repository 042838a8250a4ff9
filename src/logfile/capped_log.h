// The JSON-lines logs the program keeps (audit log, crash log): one line appended at a time by
// several processes, cut back to the newest lines once the file grows past its cap.
//
// Appending and cutting happen under a lock file beside the log (the log's name + ".lock"), so
// a cut in one process never drops a line another process appends meanwhile. A cut takes
// milliseconds; a writer that cannot get the lock within about two seconds still appends its
// line, only without cutting, so no line is ever lost for want of the lock.
//
// Neither the log nor its ".tmp" is ever opened through a link or junction planted in the folder.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/system_error.h"

namespace zintrel {

struct LogCap {
  std::size_t max_lines;   // a log with more lines than this is cut...
  std::size_t keep_lines;  // ...to its newest this many
};

// Creates the log's folder, appends `line` and "\n", then cuts the log when it passed its cap.
// Fails only when the line could not be appended; a failed cut leaves the log uncut.
[[nodiscard]] SysStatus append_capped_line(const std::filesystem::path& log, std::string_view line,
                                           LogCap cap);

// The log's lines in file order; any failure to read it (missing, no access, not UTF-8) reads
// as no lines.
std::vector<std::string> read_log_lines(const std::filesystem::path& log);

// Deletes the log; a missing log is success.
[[nodiscard]] SysStatus delete_log(const std::filesystem::path& log);

}  // namespace zintrel
