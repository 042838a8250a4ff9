/*
 * Walks a folder tree depth first in listing order, recursing into folders and passing every other
 * entry to a visitor; collect_files's visitor records each file's full path and listed size.
 */
#include "files/file_walk.h"

namespace zintrel::files {

void for_each_file(const std::filesystem::path& folder, const FileVisitor& visit) {
  auto entries = platform::list_directory_entries(folder);
  // A folder that cannot be listed adds nothing.
  if (!entries.ok()) return;
  for (const platform::ListedEntry& entry : *entries) {
    if (entry.reparse == platform::ReparseKind::name_surrogate) continue;
    if (entry.is_directory) {
      for_each_file(folder / entry.name, visit);
    } else {
      visit(folder, entry);
    }
  }
}

void collect_files(const std::filesystem::path& folder, std::vector<FoundFile>& out) {
  for_each_file(folder,
                [&out](const std::filesystem::path& parent, const platform::ListedEntry& entry) {
                  out.push_back({parent / entry.name, entry.size});
                });
}

}  // namespace zintrel::files
