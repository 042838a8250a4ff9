// Background mode: whether closing the main window hides it, and whether the one-time notice
// about that has been shown. Both survive restarts as marker files in the data folder, whose
// existence alone counts.
#pragma once

#include <atomic>
#include <filesystem>
#include <string_view>

namespace zintrel {

// Present while background mode is off; holds kBackgroundDisabledContent.
inline constexpr std::string_view kBackgroundDisabledMarker = "background-mode-disabled";
inline constexpr std::string_view kBackgroundDisabledContent = "disabled";
// Present once the close notice has been shown; holds kNoticeSeenContent.
inline constexpr std::string_view kNoticeSeenMarker = "tray-notice-seen";
inline constexpr std::string_view kNoticeSeenContent = "seen";

// The shared state of background mode, one per process. Handlers on the event-loop thread
// change it; any thread may read it, hence the atomics.
struct BackgroundState {
  BackgroundState(bool enabled_at_start, bool notice_shown_at_start)
      : enabled(enabled_at_start), notice_shown(notice_shown_at_start) {}

  std::atomic<bool> enabled;
  std::atomic<bool> notice_shown;
};

// Whether a marker exists in `data_dir`; a failed query counts as absent.
bool marker_exists(const std::filesystem::path& data_dir, std::string_view marker);

// Switches background mode through its marker at `disabled_marker` and gives the resulting
// `enabled`. Off writes the marker (creating its folder first), on deletes it (a missing one
// counts as deleted); when the file operation fails, `enabled` is left unchanged.
bool switch_background_mode(BackgroundState& state, const std::filesystem::path& disabled_marker);

// Writes the notice marker into `data_dir`, creating the folder; failures are ignored, so the
// notice merely shows again in the next run.
void record_notice_seen(const std::filesystem::path& data_dir);

}  // namespace zintrel
