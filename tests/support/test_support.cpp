/*
 * Helpers shared by the test suites. A failed file read or write, or a failure to find the running
 * executable, is reported through Google Test rather than returned; make_fifo instead returns its
 * reason as text.
 */
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>

#include "common/utf.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"

namespace zintrel::testing {
namespace fs = std::filesystem;

TempDir::TempDir() {
  // The process id, a random number and this per-process counter keep folder names apart across
  // parallel test processes and within one: the third folder made in process 4021 ends in "-2".
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  // Not platform::temp_folder(): on Linux that is the simulated PC's, which tests must not seed.
  path_ = fs::temp_directory_path() /
          ("zintrel-test-" + std::to_string(platform::current_process_id()) + "-" +
           std::to_string(random()) + "-" + std::to_string(counter++));
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  // Removal errors are ignored because the destructor has no way to report them, so a folder still
  // in use may be left behind.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value)
    : name_(std::move(name)), previous_(platform::get_env(name_)) {
  if (value) {
    platform::set_env(name_, *value);
  } else {
    platform::unset_env(name_);
  }
}

ScopedEnv::~ScopedEnv() {
  if (previous_) {
    platform::set_env(name_, *previous_);
  } else {
    platform::unset_env(name_);
  }
}

fs::path sibling_program(const std::string& name) {
  auto self = platform::current_executable_path();
  EXPECT_TRUE(self.ok());
#ifdef _WIN32
  return self->parent_path() / (name + ".exe");
#else
  return self->parent_path() / name;
#endif
}

std::string read_text(const fs::path& path) {
  auto text = platform::read_file(path);
  EXPECT_TRUE(text.ok()) << path_to_utf8(path) << ": " << (text.ok() ? "" : text.error().text());
  return text.ok() ? *text : std::string();
}

void write_text(const fs::path& path, const std::string& text) {
  auto written = platform::write_file(path, text);
  // ASSERT_TRUE returns only from this helper, not from the calling test, which keeps running
  // after a failed write.
  ASSERT_TRUE(written.ok()) << path_to_utf8(path) << ": " << written.error().text();
}

#ifndef _WIN32
std::optional<std::string> make_fifo(const fs::path& path) {
  auto made = platform::run_child("/usr/bin/mkfifo", {path_to_utf8(path)});
  if (!made.ok()) return "mkfifo cannot be run here: " + made.error().text();
  if (made->exit_code != 0) return "mkfifo failed: " + made->standard_error;
  std::error_code ec;
  // symlink_status looks at the path itself, and with an error code a missing path counts as not a
  // fifo instead of throwing.
  if (fs::symlink_status(path, ec).type() != fs::file_type::fifo) {
    return "mkfifo made no named pipe";
  }
  return std::nullopt;
}
#endif

}  // namespace zintrel::testing
