// minizip and zlib as built for this program: an archive written here and read back.
#include <gtest/gtest.h>

#include <unzip.h>
#include <zip.h>

#include <string>
#include <vector>

#include "common/utf.h"
#include "support/test_support.h"

namespace zintrel {
namespace {

struct Entry {
  std::string name;
  std::string content;
  int method;  // 0 stored, Z_DEFLATED compressed
};

// Finds the entry by exact, case-sensitive name (third argument 1) and reads it in 4096-byte
// pieces. A name that is not in the archive yields the text <missing> instead of failing, so the
// caller can compare it.
std::string read_entry(unzFile archive, const std::string& name) {
  std::string content;
  if (unzLocateFile(archive, name.c_str(), 1) != UNZ_OK) return "<missing>";
  EXPECT_EQ(unzOpenCurrentFile(archive), UNZ_OK);
  char buffer[4096];
  int read = 0;
  while ((read = unzReadCurrentFile(archive, buffer, sizeof buffer)) > 0) {
    content.append(buffer, static_cast<std::size_t>(read));
  }
  // unzReadCurrentFile returns 0 at the end of the entry and a negative code on error, so a final
  // 0 shows the loop stopped at the end.
  EXPECT_EQ(read, 0) << name;
  // Closing checks the entry's CRC against what was read.
  EXPECT_EQ(unzCloseCurrentFile(archive), UNZ_OK) << name;
  return content;
}

TEST(MinizipTest, AnArchiveWrittenHereReadsBackEntryByEntry) {
  std::string large;
  for (int i = 0; i < 20000; ++i) large += "update payload line " + std::to_string(i) + "\n";
  // setup.exe holds a NUL and high bytes, kept by the length-taking string constructor, and is
  // stored uncompressed. The empty entry checks deflate with no input at all.
  const std::vector<Entry> entries = {
      {"setup.exe", std::string("MZ\0\x90\xff", 5), 0},
      {"payload/data.txt", large, Z_DEFLATED},
      {"empty", "", Z_DEFLATED},
  };
  testing::TempDir dir;
  const std::string path = path_to_utf8(dir / "update.zip");

  zipFile writer = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(writer, nullptr);
  for (const Entry& entry : entries) {
    ASSERT_EQ(zipOpenNewFileInZip64(writer, entry.name.c_str(), nullptr, nullptr, 0, nullptr, 0,
                                    nullptr, entry.method, Z_DEFAULT_COMPRESSION, 0),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(writer, entry.content.data(),
                                  static_cast<unsigned>(entry.content.size())),
              ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(writer), ZIP_OK);
  }
  ASSERT_EQ(zipClose(writer, nullptr), ZIP_OK);

  unzFile reader = unzOpen64(path.c_str());
  ASSERT_NE(reader, nullptr);
  unz_global_info64 info{};
  ASSERT_EQ(unzGetGlobalInfo64(reader, &info), UNZ_OK);
  EXPECT_EQ(info.number_entry, entries.size());
  for (const Entry& entry : entries) {
    SCOPED_TRACE(entry.name);
    // EXPECT_TRUE on the comparison keeps a mismatch from printing the whole large payload.
    // read_entry leaves the entry current, so the info call below describes that same entry.
    EXPECT_TRUE(read_entry(reader, entry.name) == entry.content);
    unz_file_info64 file{};
    ASSERT_EQ(unzGetCurrentFileInfo64(reader, &file, nullptr, 0, nullptr, 0, nullptr, 0), UNZ_OK);
    EXPECT_EQ(file.compression_method, static_cast<unsigned long>(entry.method));
    EXPECT_EQ(file.uncompressed_size, entry.content.size());
  }
  // Every payload line repeats a fixed prefix, so deflate shrinks it well. An archive smaller than
  // a quarter of the payload shows it was really compressed.
  EXPECT_LT(std::filesystem::file_size(dir / "update.zip"), large.size() / 4);
  EXPECT_EQ(read_entry(reader, "missing.txt"), "<missing>");
  EXPECT_EQ(unzClose(reader), UNZ_OK);
}

}  // namespace
}  // namespace zintrel
