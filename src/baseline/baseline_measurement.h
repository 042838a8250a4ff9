// The baseline measurement: the CPU test over 1200 ms, then the time to obtain and touch fresh
// memory, then the time to write a scratch file and to read random pages of it. Every constant
// is fixed so that runs on one PC measure the same work.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "baseline/baseline_run.h"
#include "common/result.h"

namespace zintrel {

inline constexpr char kBaselineScratchFileName[] = "zintrel-baseline.bin";
inline constexpr std::uint64_t kMemoryTouchBytes = 256ull << 20;
inline constexpr std::uint64_t kMemoryPageBytes = 4096;
inline constexpr std::uint64_t kScratchChunkBytes = 1u << 20;
inline constexpr std::uint64_t kScratchChunks = 32;
inline constexpr std::uint64_t kScratchReadBytes = 4096;
inline constexpr std::size_t kScratchReads = 200;

inline constexpr std::string_view kMemoryNotAllocated =
    "could not allocate 256 MiB for the memory test";
inline constexpr std::string_view kShortWrite = "failed to write whole buffer";
inline constexpr std::string_view kShortRead = "failed to fill whole buffer";

// Whole milliseconds to obtain 256 MiB of fresh, system-zeroed pages and write 1 at the start of
// each page once, at least 1; kMemoryNotAllocated when the block cannot be had.
[[nodiscard]] Result<std::uint64_t> memory_touch_test();
// The same over `bytes` (a multiple of the page size); the test's one size is 256 MiB.
[[nodiscard]] Result<std::uint64_t> touch_fresh_memory(std::uint64_t bytes);

struct DiskFigures {
  std::uint64_t write_ms = 0;
  std::uint64_t random_read_ms = 0;
};

// The offsets of the 200 reads, in order: the same on every run, each a whole page that ends
// inside the 32 MiB file, never its last page.
std::array<std::uint64_t, kScratchReads> scratch_read_offsets();

// Writes the 32 MiB scratch file at `scratch` (whatever stood there removed first, a link never
// followed), flushes it, then reads the 200 pages and deletes it. The first failing step ends the
// test with the system's text, kShortWrite or kShortRead, and leaves the file behind.
[[nodiscard]] Result<DiskFigures> disk_test(const std::filesystem::path& scratch);
// Its two halves: the whole milliseconds of the write (create, 32 writes of 1 MiB of 0xA5, flush,
// close), and of the 200 reads (the file opened without following a link).
[[nodiscard]] Result<std::uint64_t> write_scratch_file(const std::filesystem::path& scratch);
[[nodiscard]] Result<std::uint64_t> read_scratch_pages(const std::filesystem::path& scratch);

// The CPU, memory and disk tests in this order, the scratch file in the user's temporary folder,
// and the time stamp taken after the disk test.
[[nodiscard]] Result<BaselineRun> measure_baseline();

}  // namespace zintrel
