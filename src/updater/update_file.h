// What a verified update file holds: the installer to start, recognised from its first bytes.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"
#include "platform/installer.h"

namespace zintrel::updater {

inline constexpr std::string_view kInvalidFormat = "invalid updater binary format";
inline constexpr std::string_view kNotInArchive =
    "binary for the current target not found in the archive";

struct InstallerFile {
  platform::InstallerKind kind = platform::InstallerKind::setup_program;
  std::string file_name;  // a bare file name, never a folder
  std::string bytes;      // exactly what is to be written and started
};

// A setup executable ("MZ") or a Windows Installer package (a compound file) is the installer
// itself, named zintrel-setup.exe or .msi; a ZIP archive gives its first entry whose name ends
// in ".exe" or ".msi" (in any case), under that entry's own file name. Other content fails with
// kInvalidFormat, an archive without such an entry with kNotInArchive.
[[nodiscard]] Result<InstallerFile> identify_update_file(std::string bytes);

}  // namespace zintrel::updater
