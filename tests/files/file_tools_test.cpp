// The file tools through the command layer: the duplicate and large-file scans, moving files to
// the Recycle Bin and shredding, on the simulated PC's folders.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "cleanup/recycle_fixture.h"
#include "common/utf.h"
#include "files/file_removal.h"
#include "files/file_scans.h"
#include "files/file_walk.h"

namespace zintrel {
namespace {
namespace fs = std::filesystem;
using testing::failure;
using testing::read_text;
using testing::write_text;

// RecycleBinTest supplies the simulated PC, command calls, the recycled list and the audit log.
// Each test works below a "work" folder that SetUp creates inside the simulated PC's folder.
class FileToolsTest : public testing::RecycleBinTest {
 protected:
  void SetUp() override {
    RecycleBinTest::SetUp();
    root_ = sim_root() / "work";
    ASSERT_TRUE(platform::create_directories(root_).ok());
  }

  const fs::path& root() const { return root_; }
  std::string root_text() const { return path_to_utf8(root_); }
  static std::string text(const fs::path& path) { return path_to_utf8(path); }

  // The files of `paths` in the order the walk of the root meets them.
  std::vector<std::string> in_walk_order(const std::vector<fs::path>& paths) const {
    // Walks the real root with files::collect_files and keeps the given paths in the order the
    // walk meets them. Expected groups therefore follow the walk's order instead of a fixed one,
    // and a path the walk never finds is left out.
    std::vector<files::FoundFile> found;
    files::collect_files(root_, found);
    std::vector<std::string> ordered;
    for (const files::FoundFile& file : found) {
      for (const fs::path& path : paths) {
        if (file.path == path) ordered.push_back(text(path));
      }
    }
    return ordered;
  }

  // Expects success. On failure it records the reply text and returns a null json, which makes the
  // comparison that uses it fail as well.
  nlohmann::json call_json(std::string name, const nlohmann::json& args) {
    const host::Reply reply = call(std::move(name), args.dump());
    EXPECT_TRUE(reply.success) << reply.json;
    return reply.success ? nlohmann::json::parse(reply.json) : nlohmann::json();
  }

  nlohmann::json duplicates() { return call_json("scan_duplicates", {{"root", root_text()}}); }

  // One duplicate group as the command serialises it: its size and its paths.
  static nlohmann::json group(std::uint64_t size, const std::vector<std::string>& paths) {
    return {{"size", size}, {"paths", paths}};
  }

 private:
  fs::path root_;
};

// Both scans refuse a file, the empty string, a missing folder, and the root followed by a NUL and
// more text, all with one message. In the NUL case, the text up to the NUL names a real folder.
TEST_F(FileToolsTest, ScansRefuseWhatIsNoFolder) {
  write_file(root() / "file.txt", "x");
  // A NUL would cut the text to the root's own name.
  for (const std::string& path : {text(root() / "file.txt"), std::string(),
                                  text(root() / "missing"), root_text() + std::string("\0x", 2)}) {
    SCOPED_TRACE(path);
    // Dumping through json escapes the NUL and the backslashes, so the argument stays valid JSON.
    const nlohmann::json root_arg = path;
    EXPECT_EQ(call("scan_duplicates", R"({"root":)" + root_arg.dump() + "}"),
              failure("the selected path is not a valid folder"));
    EXPECT_EQ(call("scan_large_files", R"({"root":)" + root_arg.dump() + R"(,"minBytes":0})"),
              failure("the selected path is not a valid folder"));
  }
}

// The three copies form one group. "SAME contents" has the same size but other bytes, the two
// empty files form no group, and "unique" has no partner. Neither link is followed, so
// "outside/copy" never joins.
TEST_F(FileToolsTest, DuplicatesAreGroupedByContentInWalkOrder) {
  const fs::path a = root() / "a.bin", b = root() / "sub" / "b.bin",
                 c = root() / "sub" / "deep" / "c";
  for (const fs::path& path : {a, b, c}) write_file(path, "same contents");
  write_file(root() / "sub" / "other", "SAME contents");  // same size, other bytes
  write_file(root() / "empty1", "");
  write_file(root() / "empty2", "");
  write_file(root() / "unique", "no partner at all");
  // A link beside its target, and a link to a folder of copies, are never followed.
  write_file(root() / "target", "linked to");
  fs::create_symlink(root() / "target", root() / "link");
  fs::create_directories(sim_root() / "outside");
  write_file(sim_root() / "outside" / "copy", "same contents");
  fs::create_directory_symlink(sim_root() / "outside", root() / "sub" / "into_outside");

  // "same contents" is 13 bytes long, which is the group's size.
  EXPECT_EQ(duplicates(), nlohmann::json::array({group(13, in_walk_order({a, b, c}))}));
}

// Files of exactly kLargestDuplicateBytes are still grouped. Files one byte larger are left out,
// though they are equal to each other.
TEST_F(FileToolsTest, DuplicatesStopAtTheLargestConsideredSize) {
  for (const char* name : {"at_limit_1", "at_limit_2", "past_limit_1", "past_limit_2"}) {
    write_file(root() / name, "");
  }
  fs::resize_file(root() / "at_limit_1", files::kLargestDuplicateBytes);
  fs::resize_file(root() / "at_limit_2", files::kLargestDuplicateBytes);
  fs::resize_file(root() / "past_limit_1", files::kLargestDuplicateBytes + 1);
  fs::resize_file(root() / "past_limit_2", files::kLargestDuplicateBytes + 1);
  EXPECT_EQ(duplicates(), nlohmann::json::array({group(
                              files::kLargestDuplicateBytes,
                              in_walk_order({root() / "at_limit_1", root() / "at_limit_2"}))}));
}

// Every file gets hash 7, so only the byte comparison can separate them. x and z match, while y
// and w differ from them in the last byte. Both compare_without_hash settings, 0 and 8, must give
// the same single group of size 3.
TEST_F(FileToolsTest, EqualHashesAreConfirmedByComparingTheBytes) {
  write_file(root() / "x", "abc");
  write_file(root() / "y", "abd");
  write_file(root() / "z", "abc");
  write_file(root() / "w", "abe");
  for (std::size_t side_by_side : {0u, 8u}) {
    SCOPED_TRACE(side_by_side);
    files::DuplicateScanOptions options;
    options.hash = [](const fs::path&, std::uint64_t) { return std::uint64_t{7}; };
    options.compare_without_hash = side_by_side;
    auto groups = files::scan_duplicates(root_text(), options);
    ASSERT_TRUE(groups.ok()) << groups.error();
    EXPECT_EQ(
        *groups,
        (std::vector<files::DuplicateGroup>{{3, in_walk_order({root() / "x", root() / "z"})}}));
  }
}

// The scan reads files in pieces of this many bytes; faults hide at their edges.
constexpr std::size_t kPiece = 1 << 20;

// Each case makes three files of one size and changes "two" in one byte at a piece edge, or not at
// all. The edges are the last byte of the file, the last byte of a single piece, and the first
// byte of the second piece. With one hash for all files, only the comparison can tell them apart.
TEST_F(FileToolsTest, BytesAtThePieceEdgesDecideEquality) {
  constexpr std::size_t kNone = std::string::npos;
  struct Case {
    const char* name;
    std::size_t size;
    std::size_t differing_at;  // the one byte in which the second file differs, if any
  };
  const Case cases[] = {
      {"last byte differs", 2 * kPiece + 5, 2 * kPiece + 4},
      {"last byte of the only piece differs", kPiece, kPiece - 1},
      {"first byte of the second piece differs", kPiece + 10, kPiece},
      {"all equal, exactly one piece", kPiece, kNone},
  };
  for (const Case& c : cases) {
    for (std::size_t side_by_side : {0u, 8u}) {
      SCOPED_TRACE(std::string(c.name) + ", side by side up to " + std::to_string(side_by_side));
      // Each pass rebuilds the root empty, so files from an earlier case cannot join the groups.
      fs::remove_all(root());
      ASSERT_TRUE(platform::create_directories(root()).ok());
      std::string bytes(c.size, '\0');
      // A non-constant byte pattern, so that changing one position makes the files differ there
      // alone.
      for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + 7);
      write_file(root() / "one", bytes);
      write_file(root() / "three", bytes);
      // XOR with 1 flips the lowest bit of that byte, so exactly one byte differs.
      if (c.differing_at != kNone) bytes[c.differing_at] ^= 1;
      write_file(root() / "two", bytes);
      files::DuplicateScanOptions options;
      // One hash for all: the bytes alone decide.
      options.hash = [](const fs::path&, std::uint64_t) { return std::uint64_t{7}; };
      options.compare_without_hash = side_by_side;
      auto groups = files::scan_duplicates(root_text(), options);
      ASSERT_TRUE(groups.ok()) << groups.error();
      std::vector<fs::path> equal = {root() / "one", root() / "three"};
      if (c.differing_at == kNone) equal.push_back(root() / "two");
      // one and three always group together, and two joins them only when no byte was changed.
      EXPECT_EQ(*groups, (std::vector<files::DuplicateGroup>{{c.size, in_walk_order(equal)}}));
    }
  }
}

// The hash function rewrites q to five bytes during the scan, after the walk had listed four. q is
// then left out, while p and r still form a 4-byte group.
TEST_F(FileToolsTest, AFileThatChangedSinceTheListingIsPassedOver) {
  write_file(root() / "p", "1234");
  write_file(root() / "q", "1234");
  write_file(root() / "r", "1234");
  files::DuplicateScanOptions options;
  options.compare_without_hash = 0;
  // The hash sees the file grow after the walk listed it.
  options.hash = [&](const fs::path& path, std::uint64_t size) {
    if (path.filename() == "q") write_text(path, "12345");
    // Hashes with the size the listing reported, after q may have been rewritten.
    return files::siphash_of_file(path, size);
  };
  auto groups = files::scan_duplicates(root_text(), options);
  ASSERT_TRUE(groups.ok()) << groups.error();
  EXPECT_EQ(*groups,
            (std::vector<files::DuplicateGroup>{{4, in_walk_order({root() / "p", root() / "r"})}}));
}

// 250 sizes each hold two equal files. The result keeps 200 groups, largest first, so sizes 250
// down to 51 remain and sizes 1 to 50 are dropped.
TEST_F(FileToolsTest, OnlyTheTwoHundredLargestGroupsAreKept) {
  for (std::size_t size = 1; size <= 250; ++size) {
    write_file(root() / ("a" + std::to_string(size)), std::string(size, 'a'));
    write_file(root() / ("b" + std::to_string(size)), std::string(size, 'a'));
  }
  const nlohmann::json groups = duplicates();
  ASSERT_EQ(groups.size(), 200u);
  for (std::size_t i = 0; i < 200; ++i) {
    // Group i has size 250 - i; for example, i = 199 gives 51.
    ASSERT_EQ(groups[i]["size"], 250 - i);
    ASSERT_EQ(groups[i]["paths"].size(), 2u);
  }
}

// minBytes is inclusive: a file of 1,048,576 bytes is listed and one of 1,048,575 is not. The two
// 2,000,000-byte files come first in walk order, then the exact one.
TEST_F(FileToolsTest, LargeFilesReachTheirMinimumLargestFirstTiesInWalkOrder) {
  write_file(root() / "exact", "");
  fs::resize_file(root() / "exact", 1'048'576);
  write_file(root() / "below", "");
  fs::resize_file(root() / "below", 1'048'575);
  write_file(root() / "d" / "tie1", "");
  write_file(root() / "d" / "tie2", "");
  fs::resize_file(root() / "d" / "tie1", 2'000'000);
  fs::resize_file(root() / "d" / "tie2", 2'000'000);
  const std::vector<std::string> ties =
      in_walk_order({root() / "d" / "tie1", root() / "d" / "tie2"});
  EXPECT_EQ(call_json("scan_large_files", {{"root", root_text()}, {"minBytes", 1'048'576}}),
            nlohmann::json::array({{{"path", ties[0]}, {"size", 2'000'000}},
                                   {{"path", ties[1]}, {"size", 2'000'000}},
                                   {{"path", text(root() / "exact")}, {"size", 1'048'576}}}));
  // The 210 one-byte files plus the earlier files all pass a minimum of 0, yet only 200 entries
  // come back.
  for (int i = 0; i < 210; ++i) write_file(root() / "many" / std::to_string(i), "x");
  EXPECT_EQ(call_json("scan_large_files", {{"root", root_text()}, {"minBytes", 0}}).size(), 200u);
  EXPECT_EQ(call("scan_large_files", R"({"root":"x","minBytes":-1})").success, false);
}

// A file under a folder named "PROGRAM FILES", written in capitals and below the work root, is
// treated as protected. A folder is skipped rather than recycled. Both count in skipped_count and
// stay on disk.
TEST_F(FileToolsTest, DeletionSkipsProtectedPathsFoldersAndMissingFiles) {
  write_file(root() / "PROGRAM FILES" / "app.exe", "exe");
  write_file(root() / "folder" / "inner", "in");
  write_file(root() / "keep.txt", "12345");
  EXPECT_EQ(
      call_json("delete_files",
                {{"paths", {text(root() / "PROGRAM FILES" / "app.exe"), text(root() / "folder")}}}),
      nlohmann::json({{"freed_bytes", 0}, {"deleted_count", 0}, {"skipped_count", 2}}));
  EXPECT_TRUE(fs::exists(root() / "PROGRAM FILES" / "app.exe"));
  EXPECT_TRUE(fs::exists(root() / "folder" / "inner"));
  // A run in which nothing was deleted is audited as failed, with the counts in the text.
  EXPECT_EQ(audit_log(),
            std::vector<std::string>{"files-deleted 2 files failed: 0 deleted, 2 skipped"});

  // keep.txt goes to the Recycle Bin and its 5 bytes count as freed, while the missing "gone" is
  // skipped.
  EXPECT_EQ(
      call_json("delete_files", {{"paths", {text(root() / "keep.txt"), text(root() / "gone")}}}),
      nlohmann::json({{"freed_bytes", 5}, {"deleted_count", 1}, {"skipped_count", 1}}));
  EXPECT_EQ(recycled(), std::vector<std::string>{text(root() / "keep.txt")});
  EXPECT_EQ(call_json("delete_files", {{"paths", nlohmann::json::array()}}),
            nlohmann::json({{"freed_bytes", 0}, {"deleted_count", 0}, {"skipped_count", 0}}));
  // An empty list succeeds with zero counts and is still audited, this time as ok with the counts
  // as detail.
  EXPECT_EQ(audit_log().back(), "files-deleted 0 files ok (detail: 0 deleted, 0 skipped)");
}

// The path says "innocent", but resolving the directory link leads into the protected "Windows"
// folder. Delete and shred both skip it, and the file keeps its content.
TEST_F(FileToolsTest, ALinkOnTheWayToAProtectedFolderIsRefusedByBothTools) {
  write_file(root() / "Windows" / "system.ini", "keep me");
  fs::create_directory_symlink(root() / "Windows", root() / "innocent");
  const std::string through_link = text(root() / "innocent" / "system.ini");
  EXPECT_EQ(call_json("delete_files", {{"paths", {through_link}}})["skipped_count"], 1);
  EXPECT_EQ(call_json("shred_files", {{"paths", {through_link}}})["skipped_count"], 1);
  EXPECT_EQ(read_text(root() / "Windows" / "system.ini"), "keep me");
  EXPECT_TRUE(recycled().empty());
}

// A text holding a NUL names no file, though the system would read it up to the NUL.
TEST_F(FileToolsTest, APathHoldingANulIsSkippedAndTheFileBeforeItLeftAlone) {
  write_file(root() / "keep.txt", "keep me");
  // The text is keep.txt's full path followed by a NUL and ".bak". Both tools skip it instead of
  // acting on keep.txt.
  const std::string cut = text(root() / "keep.txt") + std::string("\0.bak", 5);
  EXPECT_EQ(call_json("delete_files", {{"paths", {cut}}}),
            nlohmann::json({{"freed_bytes", 0}, {"deleted_count", 0}, {"skipped_count", 1}}));
  EXPECT_EQ(call_json("shred_files", {{"paths", {cut}}}), nlohmann::json({{"shredded_count", 0},
                                                                          {"skipped_count", 1},
                                                                          {"bytes_overwritten", 0},
                                                                          {"touched_ssd", false}}));
  EXPECT_EQ(read_text(root() / "keep.txt"), "keep me");
  EXPECT_TRUE(recycled().empty());
}

// The path-count checks come before any file is touched. 501 paths fail with the limit message,
// and an empty list fails with "no files were selected". Nothing is written or audited.
TEST_F(FileToolsTest, ShreddingRefusesNoPathsAndTooManyBeforeTouchingAnything) {
  write_file(root() / "victim", "data");
  nlohmann::json many = nlohmann::json::array();
  many.push_back(text(root() / "victim"));
  for (int i = 1; i < 501; ++i) many.push_back(text(root() / ("n" + std::to_string(i))));
  EXPECT_EQ(call("shred_files", nlohmann::json({{"paths", many}}).dump()),
            failure("too many files at once: 501 selected, 500 is the limit"));
  EXPECT_EQ(call("shred_files", R"({"paths":[]})"), failure("no files were selected"));
  EXPECT_EQ(read_text(root() / "victim"), "data");
  EXPECT_TRUE(audit_log().empty());
  many.erase(many.end() - 1);
  // After the last path is removed, 500 remain and the call succeeds. The 499 missing paths are
  // skipped, and only "victim" is shredded.
  EXPECT_EQ(call_json("shred_files", {{"paths", many}})["shredded_count"], 1);
}

// Swaps the shredder's flush for one that reads the file first. passes_ thus keeps, per path, what
// the file held at each flush. The ShredDisk is handed to the app's managed states, through which
// the shred command in these tests reaches it.
class ShredDiskTest : public FileToolsTest {
 protected:
  void SetUp() override {
    FileToolsTest::SetUp();
    disk_ = std::make_shared<files::ShredDisk>();
    // The snapshot is read before file.flush() is called on the real file.
    disk_->flush = [this](platform::File& file, const fs::path& path) {
      passes_[text(path)].push_back(read_text(path));
      return file.flush();
    };
    app().states().manage(disk_);
  }

  std::shared_ptr<files::ShredDisk> disk_;
  std::map<std::string, std::vector<std::string>> passes_;
};

// Two files, each one chunk plus 1000 bytes, are overwritten three times. The empty file gets no
// pass. All three are then deleted without the Recycle Bin. bytes_overwritten counts each file's
// size once, 2 * size, not once per pass.
TEST_F(ShredDiskTest, ThreePassesOfZerosOnesAndTheSameGeneratorBytesForEveryFile) {
  const std::size_t size = files::kShredBuffer + 1000;  // runs on across two chunks
  write_file(root() / "one", std::string(size, 'a'));
  write_file(root() / "two", std::string(size, 'b'));
  write_file(root() / "empty", "");
  EXPECT_EQ(
      call_json("shred_files",
                {{"paths", {text(root() / "one"), text(root() / "two"), text(root() / "empty")}}}),
      nlohmann::json({{"shredded_count", 3},
                      {"skipped_count", 0},
                      {"bytes_overwritten", 2 * size},
                      {"touched_ssd", true}}));
  std::string generator(size, '\0');
  // Rebuilds the third pass with xorshift steps of 13, 7 and 17 from this starting state, keeping
  // the low byte after each step. Both files must match it, so the sequence starts anew for each
  // file.
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  for (char& byte : generator) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    byte = static_cast<char>(state & 0xff);
  }
  for (const char* name : {"one", "two"}) {
    SCOPED_TRACE(name);
    const std::vector<std::string>& seen = passes_[text(root() / name)];
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::string(size, '\x00'));
    EXPECT_EQ(seen[1], std::string(size, '\xFF'));
    EXPECT_EQ(seen[2], generator);
    // After its passes the file no longer exists.
    EXPECT_FALSE(fs::exists(root() / name));
  }
  EXPECT_FALSE(fs::exists(root() / "empty"));
  EXPECT_TRUE(recycled().empty()) << "a plain delete, not to the Recycle Bin";
  EXPECT_EQ(audit_log(), std::vector<std::string>{"secure-shred 3 files ok"});
}

// A link, a path under "ProgramData", a missing path and a folder are all skipped before any media
// type is asked, so touched_ssd stays false.
TEST_F(ShredDiskTest, WhatCannotBeShreddedIsSkippedAndLeftAlone) {
  write_file(root() / "readonly", "unchanged");
  write_file(root() / "target", "still here");
  fs::create_symlink(root() / "target", root() / "link");
  write_file(root() / "ProgramData" / "x", "kept");
  const std::string readonly = text(root() / "readonly");
  // The open hook fails with system error 5 for the read-only path only and uses the default
  // opener for every other path.
  disk_->open_for_writing = [readonly](const fs::path& path) -> SysResult<platform::File> {
    if (path_to_utf8(path) == readonly) return Fail(make_system_error(5, "access denied"));
    return files::ShredDisk::open_existing_for_shredding(path);
  };
  // A link and a protected path are refused before the media type is asked.
  EXPECT_EQ(call_json("shred_files", {{"paths",
                                       {text(root() / "link"), text(root() / "ProgramData" / "x"),
                                        text(root() / "folder_missing"), text(root())}}}),
            nlohmann::json({{"shredded_count", 0},
                            {"skipped_count", 4},
                            {"bytes_overwritten", 0},
                            {"touched_ssd", false}}));
  // A read-only file passed the tests: its drive counts although it is not overwritten.
  EXPECT_EQ(call_json("shred_files", {{"paths", {readonly}}}),
            nlohmann::json({{"shredded_count", 0},
                            {"skipped_count", 1},
                            {"bytes_overwritten", 0},
                            {"touched_ssd", true}}));
  EXPECT_EQ(read_text(root() / "readonly"), "unchanged");
  EXPECT_EQ(read_text(root() / "target"), "still here");
  EXPECT_TRUE(fs::is_symlink(root() / "link"));
  EXPECT_EQ(read_text(root() / "ProgramData" / "x"), "kept");
  // No flush ever happened, so no file received a pass.
  EXPECT_TRUE(passes_.empty());
}

// Overwriting a file with other names would change what they hold: such a file is skipped before
// anything is written, empty or not, while moving one name to the Recycle Bin leaves the others.
TEST_F(ShredDiskTest, AFileWithOtherNamesIsNeitherOverwrittenNorDeleted) {
  // innocent.ini is a second name for Windows/system.ini, and empty_too for the empty file.
  // Shredding skips both before any pass, yet touched_ssd is true because the media type was
  // asked.
  write_file(root() / "Windows" / "system.ini", "keep me");
  write_file(root() / "empty", "");
  fs::create_hard_link(root() / "Windows" / "system.ini", root() / "innocent.ini");
  fs::create_hard_link(root() / "empty", root() / "empty_too");
  EXPECT_EQ(call_json("shred_files",
                      {{"paths", {text(root() / "innocent.ini"), text(root() / "empty_too")}}}),
            nlohmann::json({{"shredded_count", 0},
                            {"skipped_count", 2},
                            {"bytes_overwritten", 0},
                            {"touched_ssd", true}}));
  EXPECT_TRUE(passes_.empty());
  EXPECT_EQ(read_text(root() / "Windows" / "system.ini"), "keep me");
  EXPECT_EQ(read_text(root() / "innocent.ini"), "keep me");
  EXPECT_TRUE(fs::exists(root() / "empty_too"));

  // Moving innocent.ini to the Recycle Bin removes only that name. The shared content stays
  // readable through the other name, and its 7 bytes count as freed.
  EXPECT_EQ(call_json("delete_files", {{"paths", {text(root() / "innocent.ini")}}}),
            nlohmann::json({{"freed_bytes", 7}, {"deleted_count", 1}, {"skipped_count", 0}}));
  EXPECT_EQ(read_text(root() / "Windows" / "system.ini"), "keep me");
}

}  // namespace
}  // namespace zintrel
