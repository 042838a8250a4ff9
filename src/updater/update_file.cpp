#include "updater/update_file.h"

#include <unzip.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace zintrel::updater {
namespace {

constexpr std::string_view kSetupMagic = "MZ";
constexpr std::string_view kCompoundFileMagic = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr std::string_view kZipMagic = "PK\x03\x04";

// The archive is read from memory: minizip's file functions over a byte string.
struct MemoryStream {
  std::string_view bytes;
  std::uint64_t position = 0;
};

voidpf ZCALLBACK memory_open(voidpf opaque, const void*, int) { return opaque; }

uLong ZCALLBACK memory_read(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* memory = static_cast<MemoryStream*>(stream);
  const std::uint64_t left =
      memory->position < memory->bytes.size() ? memory->bytes.size() - memory->position : 0;
  const auto count = static_cast<uLong>(std::min<std::uint64_t>(size, left));
  std::memcpy(buffer, memory->bytes.data() + memory->position, count);
  memory->position += count;
  return count;
}

uLong ZCALLBACK memory_write(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK memory_tell(voidpf, voidpf stream) {
  return static_cast<MemoryStream*>(stream)->position;
}

long ZCALLBACK memory_seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* memory = static_cast<MemoryStream*>(stream);
  std::uint64_t base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = memory->position;
  if (origin == ZLIB_FILEFUNC_SEEK_END) base = memory->bytes.size();
  if (base + offset > memory->bytes.size()) return -1;
  memory->position = base + offset;
  return 0;
}

int ZCALLBACK memory_close(voidpf, voidpf) { return 0; }
int ZCALLBACK memory_error(voidpf, voidpf) { return 0; }

struct ArchiveCloser {
  void operator()(void* archive) const { unzClose(archive); }
};

// The name's last four characters in lower case ("" for a shorter name).
std::string lower_suffix(std::string_view name) {
  if (name.size() < 4) return "";
  std::string suffix(name.substr(name.size() - 4));
  std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return suffix;
}

// The last component of an entry's name, whichever separator the archive used.
std::string bare_name(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

Result<InstallerFile> installer_from_archive(const std::string& bytes) {
  MemoryStream stream{bytes};
  zlib_filefunc64_def functions{memory_open, memory_read,  memory_write, memory_tell,
                                memory_seek, memory_close, memory_error, &stream};
  std::unique_ptr<void, ArchiveCloser> archive(unzOpen2_64("", &functions));
  if (!archive) return Fail(kInvalidFormat);
  for (int at = unzGoToFirstFile(archive.get()); at == UNZ_OK;
       at = unzGoToNextFile(archive.get())) {
    unz_file_info64 info{};
    std::vector<char> name(65536);
    if (unzGetCurrentFileInfo64(archive.get(), &info, name.data(), static_cast<uLong>(name.size()),
                                nullptr, 0, nullptr, 0) != UNZ_OK) {
      return Fail(kInvalidFormat);
    }
    const std::string entry(name.data(), info.size_filename);
    const std::string file_name = bare_name(entry);
    const std::string suffix = lower_suffix(file_name);
    // A folder entry ends in a separator and so has no file name of its own.
    if ((suffix != ".exe" && suffix != ".msi") || file_name.size() == 4) continue;
    if (unzOpenCurrentFile(archive.get()) != UNZ_OK) return Fail(kInvalidFormat);
    std::string contents;
    char buffer[65536];
    int read = 0;
    while ((read = unzReadCurrentFile(archive.get(), buffer, sizeof buffer)) > 0) {
      contents.append(buffer, static_cast<std::size_t>(read));
    }
    // A negative count is a damaged entry, and a bad checksum shows when it is closed.
    if (unzCloseCurrentFile(archive.get()) != UNZ_OK || read < 0) return Fail(kInvalidFormat);
    return InstallerFile{suffix == ".msi" ? platform::InstallerKind::installer_package
                                          : platform::InstallerKind::setup_program,
                         file_name, std::move(contents)};
  }
  return Fail(kNotInArchive);
}

}  // namespace

Result<InstallerFile> identify_update_file(std::string bytes) {
  const std::string_view view(bytes);
  if (view.starts_with(kSetupMagic)) {
    return InstallerFile{platform::InstallerKind::setup_program, "zintrel-setup.exe",
                         std::move(bytes)};
  }
  if (view.starts_with(kCompoundFileMagic)) {
    return InstallerFile{platform::InstallerKind::installer_package, "zintrel-setup.msi",
                         std::move(bytes)};
  }
  if (view.starts_with(kZipMagic)) return installer_from_archive(bytes);
  return Fail(kInvalidFormat);
}

}  // namespace zintrel::updater
