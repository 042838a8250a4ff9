// The ids of the tweaks the health score counts, written out here so that a change to the
// scoring table shows in the tests.
#pragma once

namespace zintrel {

// Nineteen ids, with the array's size deduced from the initializer, so adding or dropping an entry
// changes its extent with no separate count to update. As an inline variable it has one definition
// shared by every file that includes the header, and both the pointers and the characters they
// point to are const, so no test can alter the list.
inline const char* const kScoredTweaks[] = {"system_responsiveness",
                                            "disable_power_throttling",
                                            "priority_separation",
                                            "disable_background_apps",
                                            "hardware_gpu_scheduling",
                                            "disable_game_dvr",
                                            "games_gpu_priority",
                                            "network_throttling_index",
                                            "disable_fullscreen_optimizations_global",
                                            "menu_show_delay",
                                            "mouse_hover_delay",
                                            "disable_startup_delay",
                                            "disable_window_animations",
                                            "disable_telemetry_tasks",
                                            "reset_advertising_id",
                                            "disable_location_tracking",
                                            "disable_tailored_experiences",
                                            "disable_app_launch_tracking",
                                            "disable_recall"};

}  // namespace zintrel
