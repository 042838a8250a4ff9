#include "files/file_walk.h"

#include "platform/files.h"

namespace zintrel::files {

void collect_files(const std::filesystem::path& folder, std::vector<FoundFile>& out) {
  auto entries = platform::list_directory_entries(folder);
  if (!entries.ok()) return;
  for (const platform::ListedEntry& entry : *entries) {
    if (entry.reparse == platform::ReparseKind::name_surrogate) continue;
    std::filesystem::path path = folder / entry.name;
    if (entry.is_directory) {
      collect_files(path, out);
    } else {
      out.push_back({std::move(path), entry.size});
    }
  }
}

}  // namespace zintrel::files
