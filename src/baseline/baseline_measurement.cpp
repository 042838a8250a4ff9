#include "baseline/baseline_measurement.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

#include "common/time.h"
#include "cpubench/cpu_benchmark.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/fresh_memory.h"

namespace zintrel {
namespace {

using Clock = std::chrono::steady_clock;

std::uint64_t whole_ms_since(Clock::time_point start) {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  return std::max<std::uint64_t>(1, static_cast<std::uint64_t>(elapsed.count()));
}

}  // namespace

Result<std::uint64_t> memory_touch_test() { return touch_fresh_memory(kMemoryTouchBytes); }

Result<std::uint64_t> touch_fresh_memory(std::uint64_t bytes) {
  const Clock::time_point start = Clock::now();
  if (bytes > SIZE_MAX) return Fail(std::string(kMemoryNotAllocated));
  auto block = platform::FreshMemory::allocate(static_cast<std::size_t>(bytes));
  if (!block.ok()) return Fail(std::string(kMemoryNotAllocated));
  volatile std::uint8_t* pages = block->data();
  for (std::uint64_t offset = 0; offset < bytes; offset += kMemoryPageBytes) {
    pages[offset] = 1;
  }
  const std::uint64_t figure = whole_ms_since(start);
  block->release();
  return figure;
}

std::array<std::uint64_t, kScratchReads> scratch_read_offsets() {
  std::array<std::uint64_t, kScratchReads> offsets{};
  std::uint64_t y = 0x123456789ABCDEF0ull;
  for (std::uint64_t& offset : offsets) {
    y ^= y << 13;
    y ^= y >> 7;
    y ^= y << 17;
    // 8191, not the file's 8192 pages: the last page is never read.
    offset = ((y >> 12) % 8191) * kScratchReadBytes;
  }
  return offsets;
}

Result<std::uint64_t> write_scratch_file(const std::filesystem::path& scratch) {
  const std::string chunk(kScratchChunkBytes, static_cast<char>(0xA5));
  const Clock::time_point start = Clock::now();
  auto file =
      platform::File::open(scratch, {platform::Access::write, platform::Disposition::create_fresh,
                                     /*follow_links=*/false});
  if (!file.ok()) return Fail(file.error().text());
  for (std::uint64_t i = 0; i < kScratchChunks; ++i) {
    std::string_view rest = chunk;
    while (!rest.empty()) {
      auto written = file->write_some(rest);
      if (!written.ok()) return Fail(written.error().text());
      if (*written == 0) return Fail(std::string(kShortWrite));
      rest.remove_prefix(*written);
    }
  }
  if (auto flushed = file->flush(); !flushed.ok()) return Fail(flushed.error().text());
  file->close();
  return whole_ms_since(start);
}

Result<std::uint64_t> read_scratch_pages(const std::filesystem::path& scratch) {
  auto file =
      platform::File::open(scratch, {platform::Access::read, platform::Disposition::open_existing,
                                     /*follow_links=*/false});
  if (!file.ok()) return Fail(file.error().text());
  const Clock::time_point start = Clock::now();
  for (const std::uint64_t offset : scratch_read_offsets()) {
    if (auto moved = file->seek(offset); !moved.ok()) return Fail(moved.error().text());
    auto page = file->read_at_most(kScratchReadBytes);
    if (!page.ok()) return Fail(page.error().text());
    if (page->size() != kScratchReadBytes) return Fail(std::string(kShortRead));
  }
  const std::uint64_t figure = whole_ms_since(start);
  file->close();
  return figure;
}

Result<DiskFigures> disk_test(const std::filesystem::path& scratch) {
  Result<std::uint64_t> write_ms = write_scratch_file(scratch);
  if (!write_ms.ok()) return Fail(std::move(write_ms).error());
  Result<std::uint64_t> read_ms = read_scratch_pages(scratch);
  if (!read_ms.ok()) return Fail(std::move(read_ms).error());
  (void)platform::remove_file(scratch);
  return DiskFigures{*write_ms, *read_ms};
}

Result<BaselineRun> measure_baseline() {
  BaselineRun run;
  run.cpu_score = cpu_spin_benchmark(kDefaultCpuBudget).score;
  Result<std::uint64_t> memory = memory_touch_test();
  if (!memory.ok()) return Fail(std::move(memory).error());
  run.memory_touch_ms = *memory;
  auto temp = platform::temp_folder();
  if (!temp.ok()) return Fail(temp.error().text());
  Result<DiskFigures> disk = disk_test(*temp / kBaselineScratchFileName);
  if (!disk.ok()) return Fail(std::move(disk).error());
  run.disk_write_ms = disk->write_ms;
  run.disk_random_read_ms = disk->random_read_ms;
  run.ts = unix_seconds_now();
  return run;
}

}  // namespace zintrel
