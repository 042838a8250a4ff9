#include "logfile/capped_log.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "common/lines.h"
#include "common/utf.h"
#include "platform/files.h"

namespace zintrel {
namespace fs = std::filesystem;
using platform::Access;
using platform::Disposition;
using platform::File;

namespace {

constexpr auto kLockPatience = std::chrono::seconds(2);
constexpr auto kLockRetry = std::chrono::milliseconds(5);

fs::path sibling(const fs::path& log, const char* suffix) {
  fs::path path = log;
  path += suffix;
  return path;
}

// The held lock file, or nothing when it could not be had in time.
std::optional<File> take_log_lock(const fs::path& log) {
  auto lock = File::open(sibling(log, ".lock"),
                         {Access::read_write, Disposition::open_or_create, /*follow_links=*/false});
  if (!lock.ok()) return std::nullopt;
  auto taken = platform::lock_exclusive_within(*lock, kLockPatience, kLockRetry);
  if (!taken.ok() || !*taken) return std::nullopt;
  return std::move(*lock);
}

SysStatus append_line(const fs::path& log, std::string_view line) {
  auto file = File::open(log, {Access::append, Disposition::open_or_create, false});
  if (!file.ok()) return Fail(std::move(file).error());
  std::string bytes(line);
  bytes += '\n';
  return file->write_all(bytes);
}

// At most how many lines the log holds, from its line feeds, read a piece at a time: nearly every
// append finds the log under its cap, and then needs neither its whole text nor its lines.
std::optional<std::size_t> most_lines(const fs::path& log) {
  constexpr std::size_t kPiece = 16 * 1024;
  auto file = File::open(log, {Access::read, Disposition::open_existing, false});
  if (!file.ok()) return std::nullopt;
  std::size_t feeds = 0;
  for (;;) {
    auto piece = file->read_at_most(kPiece);
    if (!piece.ok()) return std::nullopt;
    if (piece->empty()) return feeds + 1;  // the last line may lack its line feed
    feeds += static_cast<std::size_t>(std::count(piece->begin(), piece->end(), '\n'));
  }
}

void cut_if_over_cap(const fs::path& log, LogCap cap) {
  if (const auto most = most_lines(log); !most || *most <= cap.max_lines) return;
  auto text = platform::read_file(log, false);
  if (!text.ok() || !is_valid_utf8(*text)) return;
  const auto lines = split_lines(*text);
  if (lines.size() <= cap.max_lines) return;
  std::string kept;
  for (std::size_t i = lines.size() - cap.keep_lines; i < lines.size(); ++i) {
    kept += lines[i];
    kept += '\n';
  }
  const fs::path temp = sibling(log, ".tmp");
  {
    auto file = File::open(temp, {Access::write, Disposition::create_fresh, false});
    if (!file.ok() || !file->write_all(kept).ok() || !file->flush().ok()) return;
  }
  (void)platform::replace_file(temp, log);
}

}  // namespace

SysStatus append_capped_line(const fs::path& log, std::string_view line, LogCap cap) {
  if (auto made = platform::create_directories(log.parent_path()); !made.ok()) return made;
  const std::optional<File> lock = take_log_lock(log);
  if (auto appended = append_line(log, line); !appended.ok()) return appended;
  if (lock) cut_if_over_cap(log, cap);
  return {};
}

std::vector<std::string> read_log_lines(const fs::path& log) {
  auto text = platform::read_file(log, false);
  if (!text.ok() || !is_valid_utf8(*text)) return {};
  std::vector<std::string> lines;
  for (const auto line : split_lines(*text)) lines.emplace_back(line);
  return lines;
}

SysStatus delete_log(const fs::path& log) {
  auto removed = platform::remove_file(log);
  if (!removed.ok() && removed.error().is_not_found()) return {};
  return removed;
}

}  // namespace zintrel
