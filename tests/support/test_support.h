// Helpers shared by the test suites: scratch folders, environment overrides, sibling programs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/poisonable_lock.h"

namespace zintrel::testing {

inline constexpr std::uint64_t kGiB = 1ull << 30;

// A fresh, empty folder, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Sets (or, with nullopt, removes) an environment variable for the object's lifetime.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// A program built into the same folder as the running test ("zintrel", "crash_fault_program"),
// with ".exe" added on Windows.
std::filesystem::path sibling_program(const std::string& name);

#ifndef _WIN32
// Makes a named pipe at `path` with the system's mkfifo; otherwise gives the reason it cannot.
std::optional<std::string> make_fifo(const std::filesystem::path& path);
#endif

// Reads a whole file; fails the current test when it cannot.
std::string read_text(const std::filesystem::path& path);
void write_text(const std::filesystem::path& path, const std::string& text);

// Poisons the lock as a task that faults while holding it does.
template <class T>
void poison(PoisonableLock<T>& lock) {
  try {
    auto held = lock.lock();
    throw std::runtime_error("fault while holding the state");
  } catch (const std::runtime_error&) {
  }
}

}  // namespace zintrel::testing
