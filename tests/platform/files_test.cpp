/*
 * Exercises the platform file layer against real temporary folders. It covers locks, replacing one
 * file by another, copies and moves that never overwrite, refusing symbolic links and paths
 * holding NUL, appends, reads, listings and folder creation. Every test calls File::open or a free
 * function, checks the returned SysResult or SysStatus, then inspects the disk through
 * std::filesystem helpers. Errors carry Windows codes and Windows texts on every build, with no
 * per-platform branches. Tests that need symbolic or hard links skip when the system cannot make
 * them, using the reason make_symlink gives.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/utf.h"
#include "platform/error_messages.h"
#include "support/test_support.h"

namespace zintrel::platform {
namespace {
namespace fs = std::filesystem;
using zintrel::testing::read_text;
using zintrel::testing::TempDir;
using zintrel::testing::write_text;

// Makes `link` a symbolic link to `target`; otherwise gives the reason this system cannot.
std::optional<std::string> make_symlink(const fs::path& target, const fs::path& link) {
  std::error_code ec;
  // The non-throwing overload leaves any failure in ec instead of raising.
  fs::create_symlink(target, link, ec);
  if (ec) return "symbolic links cannot be made here: " + ec.message();
  // A system can report success yet show no link. symlink_status does not follow the link, so the
  // check confirms that the entry itself is a link.
  if (!fs::is_symlink(fs::symlink_status(link, ec))) {
    return "the system reports a symbolic link made but shows none";
  }
  // No reason means the link exists. Callers write "if (auto why = ...)", so any returned text
  // leads to a skip.
  return std::nullopt;
}

// Records a non-fatal failure and hands back a default File, so the test keeps running. Callers
// check is_open where a closed File matters.
File open_or_fail(const fs::path& path, OpenOptions options) {
  auto file = File::open(path, options);
  // The ternary avoids calling error() on a successful result.
  EXPECT_TRUE(file.ok()) << (file.ok() ? "" : file.error().text());
  return file.ok() ? std::move(*file) : File();
}

// Both handles belong to this one process, so the refusal shows the lock is held per handle.
TEST(FileLockTest, SecondHandleOfSameProcessIsRefusedUntilFirstCloses) {
  TempDir dir;
  const fs::path path = dir / "state.lock";
  const OpenOptions options{Access::read_write, Disposition::open_or_create};
  File first = open_or_fail(path, options);
  File second = open_or_fail(path, options);
  ASSERT_TRUE(first.is_open() && second.is_open());

  // The result is an error only when the call itself fails. Its value is true when the lock was
  // taken and false when another handle holds it.
  auto taken = first.try_lock_exclusive();
  ASSERT_TRUE(taken.ok()) << taken.error().text();
  EXPECT_TRUE(*taken);
  auto refused = second.try_lock_exclusive();
  ASSERT_TRUE(refused.ok()) << refused.error().text();
  EXPECT_FALSE(*refused);

  // A lock is the only exclusion: the locked file still opens, reads and writes elsewhere.
  File third = open_or_fail(path, {Access::read, Disposition::open_existing});
  EXPECT_TRUE(third.is_open());

  // Closing the first handle lets its lock go, so the second handle's next try succeeds.
  first.close();
  auto granted = second.try_lock_exclusive();
  ASSERT_TRUE(granted.ok()) << granted.error().text();
  EXPECT_TRUE(*granted);
}

TEST(FileLockTest, MovedFileKeepsItsLock) {
  TempDir dir;
  const fs::path path = dir / "state.lock";
  const OpenOptions options{Access::read_write, Disposition::open_or_create};
  File holder = open_or_fail(path, options);
  // value_or(false) counts an error as the lock not being taken.
  ASSERT_TRUE(holder.try_lock_exclusive().value_or(false));
  File moved = std::move(holder);
  // The moved-from File must report that it is closed.
  EXPECT_FALSE(holder.is_open());  // NOLINT: the moved-from state is part of the contract
  File other = open_or_fail(path, options);
  // The lock now lives in `moved`, which is still in scope. value_or(true) turns an error into a
  // failed expectation.
  EXPECT_FALSE(other.try_lock_exclusive().value_or(true));
}

TEST(FileLockTest, AWaitForTheLockEndsWhenItIsTakenOrThePatienceRunsOut) {
  using namespace std::chrono_literals;
  TempDir dir;
  const fs::path path = dir / "state.lock";
  const OpenOptions options{Access::read_write, Disposition::open_or_create};
  File holder = open_or_fail(path, options);
  File waiter = open_or_fail(path, options);

  // A free lock is taken at the first try.
  auto free = lock_exclusive_within(holder, 10s, 5ms);
  ASSERT_TRUE(free.ok()) << free.error().text();
  EXPECT_TRUE(*free);

  // A lock held throughout: refused, but only once the whole patience has passed.
  const auto started = std::chrono::steady_clock::now();
  // The holder keeps the lock taken just above for the whole wait. After 150 ms of tries at 10 ms
  // intervals the answer is false, and the elapsed-time check shows the call did not give up
  // early.
  auto refused = lock_exclusive_within(waiter, 150ms, 10ms);
  ASSERT_TRUE(refused.ok()) << refused.error().text();
  EXPECT_FALSE(*refused);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 150ms);

  // A lock let go of while waiting: taken then.
  std::thread release([&] {
    std::this_thread::sleep_for(100ms);
    holder.close();
  });
  auto taken = lock_exclusive_within(waiter, 10s, 5ms);
  // The thread is joined before any ASSERT. A failing ASSERT returns from the test, and destroying
  // a thread that is still joinable ends the program.
  release.join();
  ASSERT_TRUE(taken.ok()) << taken.error().text();
  EXPECT_TRUE(*taken);
}

TEST(ReplaceFileTest, TargetGetsTheNewBytesAndSourceIsGone) {
  TempDir dir;
  const fs::path source = dir / "settings.json.tmp";
  const fs::path target = dir / "settings.json";
  // The old contents are longer than the new ones, so any leftover old bytes would show in the
  // target.
  write_text(target, "old contents that are longer than the new ones");
  // The third option field is the same false that makes NoFollowTest's opens refuse a link.
  File temporary = open_or_fail(source, {Access::write, Disposition::create_fresh, false});
  ASSERT_TRUE(temporary.write_all("new").ok());
  ASSERT_TRUE(temporary.flush().ok());
  temporary.close();

  auto replaced = replace_file(source, target);
  ASSERT_TRUE(replaced.ok()) << replaced.error().text();
  EXPECT_EQ(read_text(target), "new");
  // value_or(true) makes an error count as a failure, not as "absent".
  EXPECT_FALSE(entry_exists(source).value_or(true));
}

TEST(ReplaceFileTest, MissingSourceLeavesTargetAlone) {
  TempDir dir;
  write_text(dir / "settings.json", "kept");
  auto replaced = replace_file(dir / "absent.tmp", dir / "settings.json");
  ASSERT_FALSE(replaced.ok());
  // Code 2 is file not found. The target must stay as it was.
  EXPECT_EQ(replaced.error().code, 2u);
  EXPECT_EQ(read_text(dir / "settings.json"), "kept");
}

// Every way of reaching a file without following links refuses a link with code 1920 and leaves
// the link's target untouched.
// The replace renames a new file over the target: it may take the place of a regular file only.
// Whatever else stands there stays as it was, and no temporary file is left beside it.
TEST(CopyAndMoveNewTest, NeitherReplacesNorWritesThroughWhatStandsAtTheTarget) {
  TempDir dir;
  const fs::path source = dir / "source.db";
  const fs::path copy = dir / "copy.db";
  // 3 << 20 is 3,145,728 bytes, enough to need more than one chunk.
  write_text(source, std::string(3 << 20, 's'));  // more than one chunk
  ASSERT_TRUE(copy_file_new(source, copy).ok());
  EXPECT_EQ(read_text(copy), read_text(source));

  write_text(copy, "kept");
  // A second copy onto an existing file is refused with 80, "The file exists". The copy's contents
  // stay "kept".
  auto again = copy_file_new(source, copy);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().code, 80u);
  EXPECT_EQ(read_text(copy), "kept");
  EXPECT_EQ(copy_file_new(dir / "missing", dir / "made").error().code, 2u);
  // A copy from a missing source must not leave an empty destination behind.
  EXPECT_FALSE(entry_exists(dir / "made").value_or(true)) << "no partial file is left";

  const fs::path moved = dir / "moved.db";
  ASSERT_TRUE(move_file_new(source, moved).ok());
  EXPECT_FALSE(entry_exists(source).value_or(true));
  write_text(source, "new");
  auto onto = move_file_new(source, copy);
  ASSERT_FALSE(onto.ok());
  // A move onto an existing file may report 80 or 183; both are "already exists" codes.
  EXPECT_TRUE(onto.error().code == 80u || onto.error().code == 183u) << onto.error().text();
  EXPECT_EQ(read_text(copy), "kept");
  EXPECT_EQ(read_text(source), "new");

  const fs::path target = dir / "elsewhere.txt";
  write_text(target, "not to be touched");
  const fs::path link = dir / "link.db";
  // The destination is a link to a file elsewhere. copy_file_new must refuse it rather than write
  // through it to that file.
  if (auto why = make_symlink(target, link)) GTEST_SKIP() << *why;
  EXPECT_FALSE(copy_file_new(source, link).ok());
  EXPECT_EQ(read_text(target), "not to be touched");
}

TEST(ReplaceFileContentsTest, ReplacesOnlyARegularFile) {
  TempDir dir;
  write_text(dir / "target.txt", "target");
  struct Case {
    const char* name;
    // Builds the entry at the given path, or returns why this system cannot.
    std::function<std::optional<std::string>(const fs::path&)> make;  // the reason it cannot
    std::optional<std::uint32_t> refused;  // the code, or nullopt when replaced
    // The entry type expected afterwards, seen without following links.
    fs::file_type kept;
  };
  // A missing entry or a regular file is replaced. A folder or named pipe is refused with 5. A
  // link, even a dangling one, is refused with 1920 and stays a link.
  const Case cases[] = {
      {"missing", [](const fs::path&) { return std::optional<std::string>(); }, std::nullopt,
       fs::file_type::regular},
      {"file",
       [](const fs::path& p) {
         write_text(p, "earlier");
         return std::optional<std::string>();
       },
       std::nullopt, fs::file_type::regular},
      {"folder",
       [](const fs::path& p) {
         fs::create_directory(p);
         return std::optional<std::string>();
       },
       5, fs::file_type::directory},
#ifndef _WIN32
      {"named pipe", [](const fs::path& p) { return zintrel::testing::make_fifo(p); }, 5,
       fs::file_type::fifo},
#endif
      {"link to a file", [&](const fs::path& p) { return make_symlink(dir / "target.txt", p); },
       1920, fs::file_type::symlink},
      {"dangling link", [&](const fs::path& p) { return make_symlink(dir / "absent.txt", p); },
       1920, fs::file_type::symlink},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh folder, so the one-entry count below sees only this case's work.
    TempDir place;
    const fs::path path = place / "entry";
    if (auto why = c.make(path)) {
      // GTEST_SKIP would end the whole test and drop the remaining cases, so an unbuildable case
      // is only reported and passed over.
      std::cout << "[  SKIPPED ] " << c.name << ": " << *why << "\n";
      continue;
    }
    const SysStatus replaced = replace_file_contents(path, "new");
    std::error_code ec;
    // symlink_status does not follow links, so the link cases must still show a symlink after the
    // call.
    EXPECT_EQ(fs::symlink_status(path, ec).type(), c.kept);
    if (c.refused) {
      ASSERT_FALSE(replaced.ok());
      EXPECT_EQ(replaced.error().code, *c.refused);
      // The error text must match windows_error's text for the same code.
      EXPECT_EQ(replaced.error().text(), windows_error(*c.refused).text());
    } else {
      ASSERT_TRUE(replaced.ok()) << replaced.error().text();
      EXPECT_EQ(read_text(path), "new");
    }
    // Exactly one entry means no temporary file was left beside the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(place.path()), fs::directory_iterator()), 1);
  }
  // The linked file and the dangling link's absent target are both checked, so nothing was written
  // through a link.
  EXPECT_EQ(read_text(dir / "target.txt"), "target");
  EXPECT_FALSE(fs::exists(dir / "absent.txt"));
}

TEST(NoFollowTest, EveryWayInRefusesALink) {
  TempDir dir;
  const fs::path target = dir / "target.txt";
  const fs::path link = dir / "link.txt";
  write_text(target, "target");
  if (auto why = make_symlink(target, link)) GTEST_SKIP() << *why;

  struct Case {
    const char* name;
    std::function<SysStatus()> attempt;
  };
  // Builds an attempt that opens the link with the given access and disposition and with following
  // off, reduced to a status.
  const auto open_with = [&](Access access, Disposition disposition) {
    return [=]() -> SysStatus {
      auto file = File::open(link, {access, disposition, false});
      if (!file.ok()) return Fail(file.error());
      return {};
    };
  };
  const Case cases[] = {
      {"open for reading", open_with(Access::read, Disposition::open_existing)},
      {"open for writing", open_with(Access::write, Disposition::open_or_create)},
      {"open for appending", open_with(Access::append, Disposition::open_existing)},
      {"read_file",
       [&]() -> SysStatus {
         auto bytes = read_file(link, false);
         if (!bytes.ok()) return Fail(bytes.error());
         return {};
       }},
      {"write_file", [&] { return write_file(link, "through the link", false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto outcome = c.attempt();
    ASSERT_FALSE(outcome.ok());
    // Code 1920 is the same on every way in.
    EXPECT_EQ(outcome.error().code, 1920u);
    EXPECT_EQ(outcome.error().text(), "The file cannot be accessed by the system. (os error 1920)");
  }
  EXPECT_EQ(read_text(target), "target");
  // The link and its target are both still what they were.
  EXPECT_TRUE(is_link(link).value_or(false));
  EXPECT_FALSE(is_link(target).value_or(true));
  // With following on, the same read reaches the target, so the refusals above come from the flag.
  auto followed = read_file(link, true);
  ASSERT_TRUE(followed.ok()) << followed.error().text();
  EXPECT_EQ(*followed, "target");
}

TEST(CreateFreshTest, ReplacesAFileOrALinkButNeverTheLinkTarget) {
  TempDir dir;
  const fs::path path = dir / "state.json";

  // Nothing there, then a file with contents.
  File made = open_or_fail(path, {Access::write, Disposition::create_fresh, false});
  ASSERT_TRUE(made.write_all("first").ok());
  made.close();
  File remade = open_or_fail(path, {Access::write, Disposition::create_fresh, false});
  ASSERT_TRUE(remade.write_all("second").ok());
  remade.close();
  EXPECT_EQ(read_text(path), "second");

  const fs::path target = dir / "elsewhere.txt";
  write_text(target, "not to be touched");
  ASSERT_TRUE(remove_file(path).ok());
  // The regular file at the path is swapped for a link to another file.
  if (auto why = make_symlink(target, path)) GTEST_SKIP() << *why;
  // create_fresh on a link replaces the link itself with a new regular file and leaves the link's
  // target alone.
  File over_link = open_or_fail(path, {Access::write, Disposition::create_fresh, false});
  ASSERT_TRUE(over_link.write_all("fresh").ok());
  over_link.close();
  EXPECT_FALSE(is_link(path).value_or(true));
  EXPECT_EQ(read_text(path), "fresh");
  EXPECT_EQ(read_text(target), "not to be touched");
}

TEST(CreateFreshTest, RefusesAFolder) {
  TempDir dir;
  const fs::path folder = dir / "folder";
  ASSERT_TRUE(platform::create_directories(folder).ok());
  auto file = File::open(folder, {Access::write, Disposition::create_fresh, false});
  ASSERT_FALSE(file.ok());
  // Code 5 is access denied. The folder must still be there afterwards.
  EXPECT_EQ(file.error().code, 5u);
  EXPECT_TRUE(fs::is_directory(folder));
}

TEST(AppendTest, EveryWriteLandsAtTheEndAcrossHandles) {
  TempDir dir;
  const fs::path path = dir / "audit.log";
  write_text(path, "existing\n");
  const OpenOptions append{Access::append, Disposition::open_or_create};
  File first = open_or_fail(path, append);
  File second = open_or_fail(path, append);
  // Worked case: the writes alternate between handles. Each lands at the file's current end,
  // giving existing, one, two, three in the order they were made.
  ASSERT_TRUE(first.write_all("one\n").ok());
  ASSERT_TRUE(second.write_all("two\n").ok());
  ASSERT_TRUE(first.write_all("three\n").ok());
  first.close();
  second.close();
  EXPECT_EQ(read_text(path), "existing\none\ntwo\nthree\n");
}

TEST(OpenTest, ExistingContentsAreKeptOrTruncatedAsAsked) {
  TempDir dir;
  const fs::path path = dir / "data.bin";
  write_text(path, "0123456789");
  // open_or_create keeps the contents and starts at offset 0. Writing "ab" over "0123456789"
  // therefore gives "ab23456789".
  File overwrite = open_or_fail(path, {Access::read_write, Disposition::open_or_create});
  ASSERT_TRUE(overwrite.write_all("ab").ok());
  overwrite.close();
  EXPECT_EQ(read_text(path), "ab23456789");

  // write_file truncates, so only "xy" remains.
  ASSERT_TRUE(write_file(path, "xy").ok());
  EXPECT_EQ(read_text(path), "xy");
}

TEST(ReadIntoTest, FillsTheBufferAndFallsShortOnlyAtTheEnd) {
  constexpr std::size_t kBuffer = 8;
  struct Case {
    const char* name;
    std::string contents;
    std::vector<std::string> reads;  // what each read gives, the last one at the end
  };
  const Case cases[] = {
      {"short file", "abc", {"abc", ""}},
      {"exactly the buffer", "01234567", {"01234567", ""}},
      {"empty file", "", {""}},
      {"more than the buffer", "0123456789", {"01234567", "89", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path path = dir / "data.bin";
    write_text(path, c.contents);
    // The default options are what these tests use to read an existing file.
    File file = open_or_fail(path, {});
    for (const std::string& expected : c.reads) {
      // Filling the buffer with '?' shows whether any byte past the returned count was touched.
      std::string buffer(kBuffer, '?');
      // Worked case: for ten bytes in an 8-byte buffer, the reads return 8 ("01234567"), then 2
      // ("89"), then 0 at the end.
      auto got = file.read_into(buffer);
      ASSERT_TRUE(got.ok()) << got.error().text();
      EXPECT_EQ(buffer.substr(0, *got), expected);
      EXPECT_EQ(buffer.substr(*got), std::string(kBuffer - *got, '?'));  // the rest untouched
    }
  }
}

TEST(OpenTest, FailuresGiveWindowsCodesAndTexts) {
  TempDir dir;
  write_text(dir / "file.txt", "x");
  ASSERT_TRUE(platform::create_directories(dir / "folder").ok());
  struct Case {
    const char* name;
    fs::path path;
    OpenOptions options;
    std::uint32_t code;
    const char* text;
  };
  // A file standing where a folder should be gives 3, like a missing folder. Opening a folder as a
  // file gives 5. create_new over an existing file gives 80.
  const Case cases[] = {
      {"missing file",
       dir / "absent.txt",
       {},
       2,
       "The system cannot find the file specified. (os error 2)"},
      {"missing folder on the way",
       dir / "absent" / "file.txt",
       {},
       3,
       "The system cannot find the path specified. (os error 3)"},
      {"a file on the way",
       dir / "file.txt" / "inner.txt",
       {},
       3,
       "The system cannot find the path specified. (os error 3)"},
      {"a folder opened as a file", dir / "folder", {}, 5, "Access is denied. (os error 5)"},
      {"create_new over a file",
       dir / "file.txt",
       {Access::write, Disposition::create_new},
       80,
       "The file exists. (os error 80)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = File::open(c.path, c.options);
    ASSERT_FALSE(file.ok());
    EXPECT_EQ(file.error().code, c.code);
    EXPECT_EQ(file.error().text(), c.text);
  }
}

TEST(RemoveFileTest, RemovesFilesAndLinksAndSaysNotFoundForMissing) {
  TempDir dir;
  write_text(dir / "file.txt", "x");
  ASSERT_TRUE(remove_file(dir / "file.txt").ok());
  EXPECT_FALSE(entry_exists(dir / "file.txt").value_or(true));

  // Removing a file a second time fails with 2, and the error reports itself as not found.
  auto missing = remove_file(dir / "file.txt");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().code, 2u);
  EXPECT_TRUE(missing.error().is_not_found());
  EXPECT_EQ(missing.error().text(), "The system cannot find the file specified. (os error 2)");

  write_text(dir / "target.txt", "stays");
  if (auto why = make_symlink(dir / "target.txt", dir / "link.txt")) GTEST_SKIP() << *why;
  // Removing a link removes only the link; its target keeps its contents.
  ASSERT_TRUE(remove_file(dir / "link.txt").ok());
  EXPECT_FALSE(entry_exists(dir / "link.txt").value_or(true));
  EXPECT_EQ(read_text(dir / "target.txt"), "stays");
}

TEST(EntryExistsTest, SeesEntriesWithoutFollowingLinks) {
  TempDir dir;
  write_text(dir / "file.txt", "x");
  EXPECT_TRUE(entry_exists(dir / "file.txt").value_or(false));
  EXPECT_TRUE(entry_exists(dir.path()).value_or(false));
  EXPECT_FALSE(entry_exists(dir / "absent.txt").value_or(true));
  // A missing parent folder also gives false rather than an error, since value_or(true) would fail
  // on an error.
  EXPECT_FALSE(entry_exists(dir / "absent" / "file.txt").value_or(true));
  if (auto why = make_symlink(dir / "absent.txt", dir / "dangling.txt")) GTEST_SKIP() << *why;
  // A dangling link exists as an entry because the entry itself is looked at, not what it points
  // to.
  EXPECT_TRUE(entry_exists(dir / "dangling.txt").value_or(false));
}

// Each entry as "<name> <size> <kind>", sorted, so that listings compare whatever their order.
std::vector<std::string> described(const std::vector<ListedEntry>& entries) {
  std::vector<std::string> lines;
  for (const ListedEntry& entry : entries) {
    // The reparse kind is checked before is_directory, so a link to a folder is described as a
    // link.
    const char* kind = entry.reparse == ReparseKind::name_surrogate ? "link"
                       : entry.reparse == ReparseKind::other        ? "reparse"
                       : entry.is_directory                         ? "folder"
                                                                    : "file";
    // A folder's size is shown as "-". What a file system reports for a folder varies, so it is
    // not compared.
    lines.push_back(path_to_utf8(entry.name) + " " +
                    (entry.is_directory ? "-" : std::to_string(entry.size)) + " " + kind);
  }
  // Sorting makes the comparison independent of the order the listing returns.
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST(ListDirectoryEntriesTest, DescribesEachEntryItselfAndNeverFollowsALink) {
  TempDir dir;
  write_text(dir / "five.bin", "12345");
  write_text(dir / "empty.bin", "");
  fs::create_directory(dir / "sub");
  // The file inside sub must not appear, because the listing covers one level only.
  write_text(dir / "sub" / "inner.bin", std::string(4096, 'x'));
  std::vector<std::string> expected = {"empty.bin 0 file", "five.bin 5 file", "sub - folder"};
#ifndef _WIN32  // Wine's links are its host's, not Windows' reparse points
  // A link is listed with its own size, which on POSIX is its target's length.
  const std::string target = path_to_utf8(dir / "sub");
  // make_symlink returns nothing on success, so the negation means the link was made.
  if (!make_symlink(dir / "sub", dir / "link")) {
    // Inserting at index 2 keeps the list sorted: "link" falls between "five.bin" and "sub".
    expected.insert(expected.begin() + 2, "link " + std::to_string(target.size()) + " link");
  }
#endif
  auto entries = list_directory_entries(dir.path());
  ASSERT_TRUE(entries.ok()) << entries.error().text();
  EXPECT_EQ(described(*entries), expected);
  for (const ListedEntry& entry : *entries) {
    SCOPED_TRACE(path_to_utf8(entry.name));
    // listed_entry on a single path must describe the entry just as the listing did.
    auto single = listed_entry(dir.path() / entry.name);
    ASSERT_TRUE(single.ok()) << single.error().text();
    EXPECT_EQ(described(std::vector<ListedEntry>{*single}),
              described(std::vector<ListedEntry>{entry}));
    // Only the real folder is walkable; a link to it is not.
    EXPECT_EQ(entry.is_walkable_folder(), path_to_utf8(entry.name) == "sub");
  }

  auto missing = list_directory_entries(dir / "absent");
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(missing.error().is_not_found());
  EXPECT_FALSE(list_directory_entries(dir / "five.bin").ok()) << "a file lists nothing";
  EXPECT_TRUE(listed_entry(dir / "absent").error().is_not_found());
}

// The system takes paths as NUL-terminated texts, so "keep.txt\0.bak" would reach keep.txt:
// every call that takes a path refuses one holding a NUL before it touches anything.
TEST(NulInPathTest, EveryCallThatTakesAPathRefusesIt) {
  TempDir dir;
  const fs::path keep = dir / "keep.txt";
  const fs::path source = dir / "source.txt";
  write_text(keep, "keep");
  write_text(source, "source");
  // `path` with a NUL and `tail` after it.
  const auto cut = [](const fs::path& path, const char* tail) {
    return fs::path(path.native() + fs::path::string_type(1, fs::path::value_type{}) +
                    fs::path(tail).native());
  };
  const fs::path keep_bak = cut(keep, ".bak");
  // Turns any SysResult into a status so every case returns the same type.
  const auto status_of = []<class T>(SysResult<T> result) -> SysStatus {
    if (!result.ok()) return Fail(std::move(result).error());
    return {};
  };
  // Opens the file and, when that succeeds, writes over it, as a caller would next.
  const auto open_and_write = [](const fs::path& path, OpenOptions options) -> SysStatus {
    auto file = File::open(path, options);
    if (!file.ok()) return Fail(std::move(file).error());
    return file->write_all("changed");
  };
  struct Case {
    const char* name;
    std::function<SysStatus()> attempt;
  };
  // For calls that take two paths, the NUL is tried on each side in turn.
  const Case cases[] = {
      {"open for reading", [&] { return status_of(File::open(keep_bak, {})); }},
      {"open for writing",
       [&] {
         return open_and_write(keep_bak, {Access::write, Disposition::open_or_create});
       }},
      {"open fresh",
       [&] {
         return open_and_write(keep_bak, {Access::write, Disposition::create_fresh, false});
       }},
      {"read_file", [&] { return status_of(read_file(keep_bak)); }},
      {"write_file", [&] { return write_file(keep_bak, "changed"); }},
      {"replace_file from", [&] { return replace_file(cut(source, ".x"), keep); }},
      {"replace_file to", [&] { return replace_file(source, keep_bak); }},
      {"move_file_new from", [&] { return move_file_new(cut(source, ".x"), dir / "moved"); }},
      {"move_file_new to", [&] { return move_file_new(source, cut(dir / "moved", ".x")); }},
      {"copy_file_new from", [&] { return copy_file_new(keep_bak, dir / "copy"); }},
      {"copy_file_new to", [&] { return copy_file_new(keep, cut(dir / "copy", ".x")); }},
      {"create_directories", [&] { return platform::create_directories(cut(dir / "made", "x")); }},
      {"create_private_directory",
       [&] { return create_private_directory(cut(dir / "made", "x")); }},
      {"remove_file", [&] { return remove_file(keep_bak); }},
      {"entry_exists", [&] { return status_of(entry_exists(keep_bak)); }},
      {"is_link", [&] { return status_of(is_link(keep_bak)); }},
      {"entry_info", [&] { return status_of(entry_info(keep_bak)); }},
      {"entry_info following links", [&] { return status_of(entry_info(keep_bak, true)); }},
      {"final_path", [&] { return status_of(final_path(keep_bak)); }},
      {"list_directory", [&] { return status_of(list_directory(cut(dir.path(), "x"))); }},
      {"list_directory_entries",
       [&] { return status_of(list_directory_entries(cut(dir.path(), "x"))); }},
      {"listed_entry", [&] { return status_of(listed_entry(keep_bak)); }},
      {"move_to_recycle_bin", [&] { return move_to_recycle_bin(keep_bak); }},
      {"replace_file_contents", [&] { return replace_file_contents(keep_bak, "changed"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SysStatus outcome = c.attempt();
    ASSERT_FALSE(outcome.ok());
    // Code 87 is "the parameter is incorrect". Every call must return it before touching anything.
    EXPECT_EQ(outcome.error().code, 87u);
    EXPECT_EQ(outcome.error().text(), "The parameter is incorrect. (os error 87)");
    EXPECT_EQ(read_text(keep), "keep");
    EXPECT_EQ(read_text(source), "source");
    // Exactly keep.txt and source.txt remain: nothing was made or moved.
    auto names = list_directory(dir.path());
    ASSERT_TRUE(names.ok()) << names.error().text();
    EXPECT_EQ(names->size(), 2u) << "nothing made or moved";
  }
  // windows_path_of also gives no path for a path holding a NUL.
  EXPECT_EQ(windows_path_of(keep_bak), std::nullopt);
}

// The link count is read from the file itself, so it counts names made after the one opened.
TEST(FileInfoTest, CountsTheNamesOfTheOpenedFile) {
  TempDir dir;
  const fs::path first = dir / "first.txt";
  write_text(first, "one file");
  File single = open_or_fail(first, {});
  // The count is read through the open handle, not by looking up the name again.
  auto alone = single.info();
  ASSERT_TRUE(alone.ok()) << alone.error().text();
  EXPECT_EQ(alone->link_count, 1u);

  std::error_code ec;
  fs::create_hard_link(first, dir / "second.txt", ec);
  if (ec) GTEST_SKIP() << "hard links cannot be made here: " << ec.message();
  // The same handle, opened before the second name was made, now reports 2.
  auto both = single.info();
  ASSERT_TRUE(both.ok()) << both.error().text();
  EXPECT_EQ(both->link_count, 2u);
  // A handle opened through the second name reports the same count.
  File other = open_or_fail(dir / "second.txt", {Access::write, Disposition::open_existing, false});
  EXPECT_EQ(other.info().value_or(EntryInfo{}).link_count, 2u);
}

TEST(CreateDirectoriesTest, MakesMissingParentsAndAcceptsExistingFolders) {
  TempDir dir;
  const fs::path nested = dir / "a" / "b" / "c";
  ASSERT_TRUE(platform::create_directories(nested).ok());
  EXPECT_TRUE(fs::is_directory(nested));
  // Calling it again on existing folders succeeds.
  EXPECT_TRUE(platform::create_directories(nested).ok());
  // A trailing separator is accepted.
  EXPECT_TRUE(platform::create_directories(dir / "a" / "b" / "").ok());  // a trailing separator

  write_text(dir / "file.txt", "x");
  // A file standing at the path, or standing where a parent folder should be, is refused with 183.
  for (const fs::path& blocked : {dir / "file.txt", dir / "file.txt" / "inner"}) {
    SCOPED_TRACE(blocked.string());
    auto made = platform::create_directories(blocked);
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(made.error().code, 183u);
  }
}

}  // namespace
}  // namespace zintrel::platform
