// The file tools beside the system's own tools, four ratios in one run, each the median of five
// alternating runs after a warm-up (the cache is warm for both):
// - `scan_duplicates` through the dispatcher beside `jdupes -r -q` (output discarded) on two
//   seeded trees, no links, at most 0.8 on each: the first of 40,000 files and gigabytes, a fifth
//   of them duplicates and many small ones sharing a size; the second of 20,000 files in 100
//   folders whose sizes spread evenly over 1 B-4 KiB, 4-64 KiB and 64 KiB-1 MiB, a fifth of
//   them copies of earlier files (about 3.8 GB), where nearly every size group is small enough
//   to be compared side by side. Its groups must equal jdupes' after the same cut (1 to
//   524,288,000 bytes, the 200 largest; the trees have no size tie at the cut).
// - `scan_large_files` (1 MiB) beside `find -size +1048575c` on the same tree: at most 1.5.
// - `shred_files` on a freshly written 1 GiB file beside `shred -n 3 --remove=unlink` on the
//   same file, as throughput (three times the size over the wall time): at least 0.9 times,
//   with the generator's own rate printed beside it.
// Notes: jdupes is Debian's package of that name (apt-get install jdupes); it is needed only
// here, not by the build. The tree and the 1 GiB file are written under the folder given as the
// first argument (default: `file-tools-bench` in the working folder), which must be disk-backed,
// not tmpfs, one tree at a time, each removed once measured. Linux build only.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bench_app.h"
#include "commands/invoke_command.h"
#include "common/json.h"
#include "common/json_read.h"
#include "common/utf.h"
#include "files/file_removal.h"
#include "files/file_scans.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {

namespace fs = std::filesystem;
using namespace zintrel;

constexpr int kRuns = 5;
constexpr std::uint64_t kShredBytes = 1ULL << 30;

double seconds_of(const std::function<bool()>& run, bool& ok) {
  const auto start = std::chrono::steady_clock::now();
  ok = run() && ok;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void write_bytes(const fs::path& path, std::mt19937_64& random, std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; i += 8) {
    const std::uint64_t word = random();
    for (std::size_t j = 0; j < 8 && i + j < size; ++j)
      bytes[i + j] = static_cast<char>(word >> (8 * j));
  }
  if (!platform::write_file(path, bytes).ok())
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
}

// 40,000 files in 400 folders: 32,000 unique ones of 250 small sizes, and 4,000 pairs of
// duplicates, each pair of a size of its own: 400 pairs of 1 to 3 MiB, the rest of 4 to 200 KiB.
void write_tree(const fs::path& root) {
  std::mt19937_64 random(20261216);
  std::vector<std::size_t> small_sizes;
  for (int i = 0; i < 250; ++i) small_sizes.push_back(100 + 37 * static_cast<std::size_t>(i));
  std::set<std::size_t> used(small_sizes.begin(), small_sizes.end());
  auto folder = [&](int i) {
    fs::path path = root / ("d" + std::to_string(i % 20)) / ("e" + std::to_string(i % 400));
    (void)platform::create_directories(path);
    return path;
  };
  for (int i = 0; i < 32000; ++i) {
    write_bytes(folder(i) / ("u" + std::to_string(i)), random,
                small_sizes[random() % small_sizes.size()]);
  }
  for (int i = 0; i < 4000; ++i) {
    std::size_t size;
    do {
      size = i < 400 ? (1 << 20) + random() % (2 << 20) : 4096 + random() % (196 << 10);
    } while (!used.insert(size).second);
    const fs::path first = folder(i * 7) / ("p" + std::to_string(i) + "a");
    write_bytes(first, random, size);
    auto bytes = platform::read_file(first);
    (void)platform::write_file(folder(i * 7 + 3) / ("p" + std::to_string(i) + "b"), *bytes);
  }
}

// 20,000 files in 100 folders of 200: each of the three size bands draws a third of them, sizes
// even within the band; every fifth file is a copy of an earlier one.
void write_spread_tree(const fs::path& root) {
  std::mt19937_64 random(20261217);
  constexpr std::size_t kBands[3][2] = {
      {1, 4 << 10}, {(4 << 10) + 1, 64 << 10}, {(64 << 10) + 1, 1 << 20}};
  std::vector<fs::path> written;
  for (int i = 0; i < 20000; ++i) {
    const fs::path folder = root / ("f" + std::to_string(i % 100));
    (void)platform::create_directories(folder);
    const fs::path path = folder / ("s" + std::to_string(i));
    if (i % 5 == 4) {
      auto bytes = platform::read_file(written[random() % written.size()]);
      (void)platform::write_file(path, *bytes);
    } else {
      const auto& band = kBands[random() % 3];
      write_bytes(path, random, band[0] + random() % (band[1] - band[0] + 1));
    }
    written.push_back(path);
  }
}

host::Reply dispatch(bench::BenchApp& app, const std::string& command, const Json& args) {
  bench::Mailbox<host::Reply> mailbox;
  auto parsed = parse_json(args.dump());
  invoke_command(app, command, std::move(*parsed), "main",
                 [&](host::Reply reply) { mailbox.put(std::move(reply)); });
  return mailbox.take();
}

bool run_quietly(const std::string& program, const std::vector<std::string>& arguments) {
  platform::SpawnOptions options;
  options.streams = {platform::ChildStream::empty, platform::ChildStream::empty,
                     platform::ChildStream::empty};
  auto child = platform::ChildProcess::spawn(program, arguments, options);
  if (!child.ok()) return false;
  auto code = child->wait();
  return code.ok() && *code == 0;
}

// jdupes' groups after the scan's cut, each as its sorted paths.
std::set<std::vector<std::string>> baseline_groups(const fs::path& root, bool& ok) {
  auto outcome = platform::run_child("/usr/bin/jdupes", {"-r", "-q", path_to_utf8(root)});
  ok = outcome.ok() && outcome->exit_code == 0;
  std::vector<std::pair<std::uint64_t, std::vector<std::string>>> groups(1);
  if (ok) {
    std::size_t at = 0;
    const std::string& text = outcome->standard_output;
    while (at < text.size()) {
      const std::size_t end = text.find('\n', at);
      const std::string line = text.substr(at, end - at);
      at = end == std::string::npos ? text.size() : end + 1;
      if (line.empty()) {
        if (!groups.back().second.empty()) groups.emplace_back();
      } else {
        groups.back().second.push_back(line);
      }
    }
  }
  std::erase_if(groups, [](const auto& group) { return group.second.size() < 2; });
  for (auto& group : groups) {
    group.first = fs::file_size(group.second[0]);
    std::sort(group.second.begin(), group.second.end());
  }
  std::erase_if(groups, [](const auto& g) { return g.first > files::kLargestDuplicateBytes; });
  std::stable_sort(groups.begin(), groups.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  if (groups.size() > files::kMostDuplicateGroups) {
    if (groups[files::kMostDuplicateGroups - 1].first ==
        groups[files::kMostDuplicateGroups].first) {
      std::fprintf(stderr, "the tree has a size tie at the cut\n");
      ok = false;
    }
    groups.resize(files::kMostDuplicateGroups);
  }
  std::set<std::vector<std::string>> out;
  for (auto& group : groups) out.insert(group.second);
  return out;
}

std::set<std::vector<std::string>> our_groups(const std::string& reply_json) {
  std::set<std::vector<std::string>> out;
  const Json groups = Json::parse(reply_json);
  for (const Json& group : groups) {
    std::vector<std::string> paths = group["paths"].get<std::vector<std::string>>();
    std::sort(paths.begin(), paths.end());
    out.insert(paths);
  }
  return out;
}

struct DuplicateFigures {
  double ours = 0;
  double base = 0;
  bool same_groups = false;
};

// Median seconds of ours and of the baseline, run alternately after one warm-up of each.
std::pair<double, double> alternate(const std::function<bool()>& before,
                                    const std::function<bool()>& ours,
                                    const std::function<bool()>& baseline, bool& ok) {
  std::vector<double> mine, theirs;
  for (int run = 0; run <= kRuns; ++run) {
    ok = before() && ok;
    const double a = seconds_of(ours, ok);
    ok = before() && ok;
    const double b = seconds_of(baseline, ok);
    if (run == 0) continue;  // the warm-up
    mine.push_back(a);
    theirs.push_back(b);
  }
  return {median(mine), median(theirs)};
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path work = fs::absolute(argc > 1 ? fs::path(argv[1]) : fs::path("file-tools-bench"));
  std::error_code ignored;
  fs::remove_all(work, ignored);
  const fs::path tree = work / "tree";
  (void)platform::create_directories(tree);
  platform::set_env("APPDATA", path_to_utf8(work / "appdata"));
  std::printf("writing the tree under %s ...\n", path_to_utf8(tree).c_str());
  write_tree(tree);

  bench::BenchApp app;
  bool ok = true;
  const auto nothing = [] { return true; };

  // Duplicates on the first tree, then (once it is removed) on the second.
  const auto scan_beside_jdupes = [&](const fs::path& root) {
    host::Reply scanned = dispatch(app, "scan_duplicates", Json{{"root", path_to_utf8(root)}});
    bool baseline_ok = true;
    DuplicateFigures figures;
    figures.same_groups = scanned.success &&
                          our_groups(scanned.json) == baseline_groups(root, baseline_ok) &&
                          baseline_ok;
    std::tie(figures.ours, figures.base) = alternate(
        nothing,
        [&] {
          return dispatch(app, "scan_duplicates", Json{{"root", path_to_utf8(root)}}).success;
        },
        [&] {
          return run_quietly("/usr/bin/jdupes", {"-r", "-q", path_to_utf8(root)});
        },
        ok);
    return figures;
  };
  const DuplicateFigures first_tree = scan_beside_jdupes(tree);

  // Large files.
  const auto [large_ours, large_base] = alternate(
      nothing,
      [&] {
        return dispatch(app, "scan_large_files",
                        Json{{"root", path_to_utf8(tree)}, {"minBytes", 1048576}})
            .success;
      },
      [&] {
        return run_quietly("/usr/bin/find", {path_to_utf8(tree), "-size", "+1048575c"});
      },
      ok);

  fs::remove_all(tree, ignored);
  const fs::path spread = work / "spread";
  std::printf("writing the second tree under %s ...\n", path_to_utf8(spread).c_str());
  write_spread_tree(spread);
  const DuplicateFigures second_tree = scan_beside_jdupes(spread);
  fs::remove_all(spread, ignored);

  // Shredding a fresh 1 GiB file.
  const fs::path victim = work / "victim.bin";
  const auto fresh_file = [&] {
    auto file = platform::File::open(
        victim, {platform::Access::write, platform::Disposition::create_fresh});
    if (!file.ok()) return false;
    const std::string block(1 << 20, 'v');
    for (std::uint64_t i = 0; i < kShredBytes / block.size(); ++i) {
      if (!file->write_all(block).ok()) return false;
    }
    return file->flush().ok();
  };
  const auto [shred_ours, shred_base] = alternate(
      fresh_file,
      [&] {
        host::Reply reply = dispatch(app, "shred_files", Json{{"paths", {path_to_utf8(victim)}}});
        return reply.success && Json::parse(reply.json)["shredded_count"] == 1;
      },
      [&] {
        return run_quietly("/usr/bin/shred", {"-n", "3", "--remove=unlink", path_to_utf8(victim)});
      },
      ok);
  std::vector<char> buffer(files::kShredBuffer);
  std::uint64_t state = files::kShredGeneratorSeed;
  bool generator_ok = true;
  const double generator_seconds = seconds_of(
      [&] {
        for (std::uint64_t i = 0; i < kShredBytes / buffer.size(); ++i) {
          files::fill_generator_bytes(state, buffer.data(), buffer.size());
        }
        return buffer[0] != 1 || state != 0;
      },
      generator_ok);

  fs::remove_all(work, ignored);
  const double mib = 1024.0 * 1024.0;
  const double ours_rate = 3.0 * kShredBytes / shred_ours / mib;
  const double base_rate = 3.0 * kShredBytes / shred_base / mib;
  for (const auto& [name, figures] :
       {std::pair{"first tree", first_tree}, std::pair{"second tree", second_tree}}) {
    std::printf(
        "scan_duplicates %.3f s, jdupes -r -q %.3f s on the %s: ratio %.3f (target at most 0.8); "
        "groups equal after the cut: %s\n",
        figures.ours, figures.base, name, figures.ours / figures.base,
        figures.same_groups ? "yes" : "NO");
  }
  std::printf(
      "scan_large_files %.3f s, find -size +1048575c %.3f s: ratio %.3f (target at most 1.5)\n",
      large_ours, large_base, large_ours / large_base);
  std::printf(
      "shred_files %.0f MiB/s, shred -n 3 %.0f MiB/s: ratio %.3f (target at least 0.9); "
      "generator alone %.0f MiB/s\n",
      ours_rate, base_rate, ours_rate / base_rate, kShredBytes / generator_seconds / mib);
  if (!ok || !first_tree.same_groups || !second_tree.same_groups) {
    std::fprintf(stderr, "a run failed or the groups differ\n");
    return 1;
  }
  return 0;
}
