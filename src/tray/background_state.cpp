/*
 * Keeps background mode and the close notice in marker files. The enabled flag changes only after
 * the file change it stands for has succeeded, so the flag in memory and the marker on disk stay
 * in step.
 */
#include "tray/background_state.h"

#include "platform/files.h"

namespace zintrel {

bool marker_exists(const std::filesystem::path& data_dir, std::string_view marker) {
  const auto exists = platform::entry_exists(data_dir / marker);
  return exists.ok() && *exists;
}

bool switch_background_mode(BackgroundState& state, const std::filesystem::path& disabled_marker) {
  if (state.enabled.load()) {
    if (platform::create_directories(disabled_marker.parent_path()).ok() &&
        platform::write_file(disabled_marker, kBackgroundDisabledContent).ok()) {
      state.enabled.store(false);
    }
  } else {
    const auto removed = platform::remove_file(disabled_marker);
    if (removed.ok() || removed.error().is_not_found()) state.enabled.store(true);
  }
  // The final load reports the resulting state, so the caller gets the unchanged value when the
  // file step failed.
  return state.enabled.load();
}

void record_notice_seen(const std::filesystem::path& data_dir) {
  if (!platform::create_directories(data_dir).ok()) return;
  (void)platform::write_file(data_dir / kNoticeSeenMarker, kNoticeSeenContent);
}

}  // namespace zintrel
