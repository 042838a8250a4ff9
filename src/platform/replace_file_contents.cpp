// The portable part of the file seam: replacing a file's contents through a temporary file.
#include <atomic>
#include <string>

#include "platform/files.h"
#include "platform/process.h"

namespace zintrel::platform {
namespace fs = std::filesystem;
namespace {

// Counts the replacements of this process, so that no two of them share a temporary file.
std::atomic<std::uint64_t> replace_counter{0};

fs::path temporary_beside(const fs::path& path) {
  fs::path temporary = path;
  temporary += "." + std::to_string(current_process_id()) + "." +
               std::to_string(replace_counter.fetch_add(1)) + ".tmp";
  return temporary;
}

SysStatus write_and_flush(File& file, std::string_view bytes, const ContentWriter& write) {
  if (auto written = write ? write(file, bytes) : file.write_all(bytes); !written.ok()) {
    return written;
  }
  return file.flush();
}

}  // namespace

SysStatus replace_file_contents(const fs::path& path, std::string_view bytes,
                                const ContentWriter& write) {
  const fs::path temporary = temporary_beside(path);
  auto file = File::open(temporary, {.access = Access::write,
                                     .disposition = Disposition::create_fresh,
                                     .follow_links = false});
  if (!file.ok()) return Fail(std::move(file).error());
  SysStatus done = write_and_flush(*file, bytes, write);
  file->close();
  if (done.ok()) done = replace_file(temporary, path);
  if (!done.ok()) (void)remove_file(temporary);
  return done;
}

}  // namespace zintrel::platform
