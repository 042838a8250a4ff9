// One commit of the rollback store beside the bare durable replace it is built on: the same
// bytes written into a file created new, flushed, renamed over the target and the folder
// flushed. The commit adds serialising, the folder check and the temporary name; the target is
// at most 1.5 times the bare replace.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "catalog/registry_tweak_table.h"
#include "platform/files.h"
#include "platform/process.h"
#include "registry/registry_access.h"
#include "rollback/rollback_store.h"

namespace {

namespace fs = std::filesystem;
using namespace zintrel;

// A scratch folder of this run, removed at the end.
class Scratch {
 public:
  Scratch()
      : path_(fs::temp_directory_path() /
              ("zintrel-commit-benchmark-" + std::to_string(platform::current_process_id()))) {
    fs::create_directories(path_);
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A store of a dozen applied registry tweaks: more than most users have applied at once.
Store sample_store() {
  Store store;
  std::size_t count = 0;
  for (const RegistryTweak& row : registry_tweak_catalog()) {
    if (count++ == 12) break;
    store.snapshots.insert_or_assign(
        std::string(row.id),
        RegistrySnapshot{std::string(registry_hive_name(row.hive)), std::string(row.key_path),
                         std::string(row.value_name), RegistryValue::dword(1)});
  }
  return store;
}

void BM_CommitRollbackStore(benchmark::State& state) {
  Scratch scratch;
  auto locked = open_rollback_store(scratch.path() / "rollback_store.json");
  if (!locked.ok()) {
    state.SkipWithError(locked.error().c_str());
    return;
  }
  const Store store = sample_store();
  for (auto _ : state) {
    if (Status committed = commit_rollback_store(*locked, store); !committed.ok()) {
      state.SkipWithError(committed.error().c_str());
      return;
    }
  }
}
BENCHMARK(BM_CommitRollbackStore)->Unit(benchmark::kMicrosecond);

void BM_BareDurableReplace(benchmark::State& state) {
  Scratch scratch;
  const fs::path target = scratch.path() / "rollback_store.json";
  const fs::path temporary = scratch.path() / "rollback_store.json.tmp";
  const std::string bytes = serialize_rollback_store(sample_store()).value();
  for (auto _ : state) {
    auto file = platform::File::open(
        temporary, {platform::Access::write, platform::Disposition::create_new, false});
    if (!file.ok() || !file->write_all(bytes).ok() || !file->flush().ok()) {
      state.SkipWithError("could not write the temporary file");
      return;
    }
    file->close();
    if (!platform::replace_file(temporary, target).ok()) {
      state.SkipWithError("could not replace the target");
      return;
    }
  }
}
BENCHMARK(BM_BareDurableReplace)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
