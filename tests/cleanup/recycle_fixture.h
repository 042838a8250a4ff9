// What the cleanup and browser suites share on Linux: the simulated PC of the maintenance
// suites, files laid into its folders, and the moves its Recycle Bin recorded.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "drives/maintenance_fixture.h"
#include "platform/files.h"
#include "platform/sim/state/sim_recycle_bin.h"

namespace zintrel::testing {

class RecycleBinTest : public MaintenanceTest {
 protected:
  // Writes the file, its folders made first.
  static void write_file(const std::filesystem::path& path, const std::string& text) {
    ASSERT_TRUE(platform::create_directories(path.parent_path()).ok());
    write_text(path, text);
  }
  static void write_bytes(const std::filesystem::path& path, std::size_t count) {
    write_file(path, std::string(count, 'x'));
  }

  // The paths moved to the Recycle Bin so far, oldest first.
  std::vector<std::string> recycled() const {
    auto paths = platform::sim::recycled_paths(sim_root());
    EXPECT_TRUE(paths.ok()) << paths.error();
    return paths.ok() ? *paths : std::vector<std::string>();
  }
};

}  // namespace zintrel::testing
