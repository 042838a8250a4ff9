// The portable part of the file seam: copying a file into a file created new.
#include "platform/files.h"

namespace zintrel::platform {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kChunk = 1 << 20;

SysStatus copy_contents(File& source, File& target) {
  for (;;) {
    auto chunk = source.read_at_most(kChunk);
    if (!chunk.ok()) return Fail(std::move(chunk).error());
    if (chunk->empty()) return target.flush();
    if (auto written = target.write_all(*chunk); !written.ok()) return written;
  }
}

}  // namespace

SysStatus copy_file_new(const fs::path& from, const fs::path& to) {
  auto source = File::open(from, {.access = Access::read});
  if (!source.ok()) return Fail(std::move(source).error());
  auto target = File::open(
      to, {.access = Access::write, .disposition = Disposition::create_new, .follow_links = false});
  if (!target.ok()) return Fail(std::move(target).error());
  SysStatus copied = copy_contents(*source, *target);
  target->close();
  if (!copied.ok()) (void)remove_file(to);
  return copied;
}

}  // namespace zintrel::platform
