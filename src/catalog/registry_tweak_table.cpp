// The 42 rows of the registry tweak table. Every text is shown to the user exactly as written here;
// descriptions contain em dashes (U+2014, written literally as UTF-8) and double quotes.
#include "catalog/registry_tweak_table.h"

#include <array>

namespace zintrel {
namespace {

// Shorthands for the two hives the rows use, kept in the anonymous namespace so the registry-group
// table's file can declare the same names without a link-time clash. Fourteen rows use kHklm: 3,
// 5, 7, 9, 10, 11, 12, 22, 23, 27, 35, 40, 41 and 42. The other 28 rows use kHkcu. requires_admin
// is true on exactly those fourteen rows and false on the rest. Each description ends with a
// parenthesis naming the same hive, so changing a row's hive means editing its requires_admin and
// its description too.
constexpr platform::RegistryHive kHklm = platform::RegistryHive::local_machine;
// Row 36 writes under a Software\Policies key yet uses this hive, so it needs no elevation. The
// HKLM policy rows 5, 7, 27, 35 and 40 do need it.
constexpr platform::RegistryHive kHkcu = platform::RegistryHive::current_user;

using Table = std::array<RegistryTweak, 42>;

// Built on first use (thread-safe) and never destroyed, so that a lookup made while the process
// ends (from another static's destructor, or a thread still running) still finds its rows.
const Table& table() {
  // Rows use designated initializers, which C++ requires in the declaration order of
  // RegistryTweak's members, so reordering those members means reordering every row's fields. The
  // count lives in the Table alias: adding a row means raising 42 there too, since more
  // initializers than elements will not compile. Thirty-four values are Dwords and eight are Strs
  // (rows 13, 14, 21, 31, 32, 33, 38, 39). Row 3's 38u is the 0x26 its description quotes (2 x 16
  // + 6). Row 10's 0xFFFFFFFFu is the largest 32-bit unsigned number, 4294967295.
  static const Table* const rows = new Table{{
      // 1
      {.id = "dark_mode",
       .title = "Dark mode",
       .description =
           "Turns on the dark theme for apps and the system (HKCU, no elevation required).",
       .hive = kHkcu,
       .key_path = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
       .value_name = "AppsUseLightTheme",
       .value = RegistryValue::dword(0u),
       .requires_admin = false,
       .category = TweakCategory::ui},
      // 2
      {.id = "show_hidden_files",
       .title = "Show hidden files",
       .description =
           "Shows hidden files and folders in File Explorer (HKCU, no elevation required).",
       .hive = kHkcu,
       .key_path = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced",
       .value_name = "Hidden",
       .value = RegistryValue::dword(1u),
       .requires_admin = false,
       .category = TweakCategory::ui},
      // 3
      {.id = "priority_separation",
       .title = "Optimize CPU priority",
       .description =
           "Tunes Win32PrioritySeparation (0x26) so the foreground app gets short, variable CPU "
           "time slices with a 3x priority boost - the classic desktop/gaming responsiveness "
           "value (HKLM, requires administrator rights).",
       .hive = kHklm,
       .key_path = "SYSTEM\\CurrentControlSet\\Control\\PriorityControl",
       .value_name = "Win32PrioritySeparation",
       .value = RegistryValue::dword(38u),
       .requires_admin = true,
       .category = TweakCategory::performance},
      // 4
      {.id = "disable_game_dvr",
       .title = "Disable Xbox Game Bar / Game DVR",
       .description =
           "Turns off Xbox Game Bar's background recording, which uses CPU/GPU while gaming "
           "(HKCU, no elevation required).",
       .hive = kHkcu,
       .key_path = "System\\GameConfigStore",
       .value_name = "GameDVR_Enabled",
       .value = RegistryValue::dword(0u),
       .requires_admin = false,
       .category = TweakCategory::performance},
      // 5
      {.id = "disable_telemetry_tasks",
       .title = "Reduce diagnostic data collection",
       .description = "Sets Windows diagnostic data to the lowest allowed level (HKLM, requires "
                      "administrator rights).",
       .hive = kHklm,
       .key_path = "SOFTWARE\\Policies\\Microsoft\\Windows\\DataCollection",
       .value_name = "AllowTelemetry",
       .value = RegistryValue::dword(0u),
       .requires_admin = true,
       .category = TweakCategory::privacy},
      // 6
      {.id = "reset_advertising_id",
       .title = "Disable advertising ID",
       .description =
           "Stops apps from using your advertising ID to profile you (HKCU, no elevation "
           "required).",
       .hive = kHkcu,
       .key_path = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\AdvertisingInfo",
       .value_name = "Enabled",
       .value = RegistryValue::dword(0u),
       .requires_admin = false,
       .category = TweakCategory::privacy},
      // 7
      {.id = "disable_location_tracking",
       .title = "Disable location tracking",
       .description = "Blocks location access for all apps through system policy (HKLM, requires "
                      "administrator rights).",
       .hive = kHklm,
       .key_path = "SOFTWARE\\Policies\\Microsoft\\Windows\\LocationAndSensors",
       .value_name = "DisableLocation",
       .value = RegistryValue::dword(1u),
       .requires_admin = true,
       .category = TweakCategory::privacy},
      // 8
      {.id = "disable_bing_search",
       .title = "Disable Bing search in the Start menu",
       .description =
           "Stops your Start menu searches from being sent to Bing (HKCU, no elevation required).",
       .hive = kHkcu,
       .key_path = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Search",
       .value_name = "BingSearchEnabled",
       .value = RegistryValue::dword(0u),
       .requires_admin = false,
       .category = TweakCategory::privacy},
      // 9
      {.id = "hardware_gpu_scheduling",
       .title = "Hardware-accelerated GPU scheduling",
       .description =
           "Requests hardware-accelerated GPU scheduling (HAGS). Requires a compatible GPU, "
           "driver and Windows version. Performance and latency can improve, worsen or remain "
           "unchanged depending on the game. Restart and verify availability in Windows Graphics "
           "settings (HKLM, administrator rights required).",
       .hive = kHklm,
       .key_path = "SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers",
       .value_name = "HwSchMode",
       .value = RegistryValue::dword(2u),
       .requires_admin = true,
       .category = TweakCategory::gaming},
      // 10
      {.id = "network_throttling_index",
       .title = "Disable multimedia network throttling",
       .description =
           "Removes the cap Windows puts on network traffic while multimedia apps/games are "
           "running (MMCSS NetworkThrottlingIndex), useful against online micro-lag (HKLM, "
           "requires administrator rights).",
       .hive = kHklm,
       .key_path = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile",
       .value_name = "NetworkThrottlingIndex",
       .value = RegistryValue::dword(0xFFFFFFFFu),
       .requires_admin = true,
       .category = TweakCategory::gaming},
      // 11
      {.id = "system_responsiveness",
       .title = "Maximize responsiveness for foreground apps",
       .description =
           "Zeroes the CPU share Windows reserves for background tasks, leaving more for the "
           "foreground app or game (HKLM, requires administrator rights).",
       .hive = kHklm,
       .key_path = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile",
       .value_name = "SystemResponsiveness",
       .value = RegistryValue::dword(0u),
       .requires_admin = true,
       .category = TweakCategory::gaming},
      // 12
      {.id = "keep_kernel_in_ram",
       .title = "Keep the kernel and drivers in RAM",
       .description =
           "Windows may page parts of the kernel and driver code out to disk even when memory is "
           "plentiful, and paging them back in is a stall you feel as a stutter. This keeps them "
           "resident. Worth it on machines with RAM to spare; on a low-memory PC leave it off "
           "(HKLM, requires administrator rights).",
       .hive = kHklm,
       .key_path = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management",
       .value_name = "DisablePagingExecutive",
       .value = RegistryValue::dword(1u),
       .requires_admin = true,
       .category = TweakCategory::performance},
      // 13
      {.id = "auto_end_frozen_tasks",
       .title = "Don't let a frozen app block shutdown",
       .description =
           "When an application stops responding during shutdown, Windows waits and shows the "
           "\"This app is preventing shutdown\" screen until someone clicks it. This closes "
           "unresponsive apps automatically instead, so a hung program cannot leave the machine "
           "sitting powered on (HKCU, no elevation required).",
       .hive = kHkcu,
       .key_path = "Control Panel\\Desktop",
       .value_name = "AutoEndTasks",
       .value = RegistryValue::str("1"),
       .requires_admin = false,
       .category = TweakCategory::maintenance},
      // 14
      {.id = "instant_folder_loading",
       .title = "Open every folder instantly",
       .description =
           "Explorer inspects a folder's contents to guess whether it is Pictures, Music or "
           "Documents, and a folder holding thousands of media files can hang for seconds while "
           "it decides. This pins every folder to the general layout so it opens at once (HKCU, "
           "no elevation required).",
       .hive = kHkcu,
       .key_path = "Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\Shell\\Bags\\"
                   "AllFolders\\Shell",
       .value_name = "FolderType",
       .value = RegistryValue::str("NotSpecified"),
       .requires_admin = false,
       .category = TweakCategory::ui},
      // 15
      {.id = "taskbar_align_left",
       .title = "Align the taskbar to the left",
       .description =
           "Puts taskbar icons back on the left (Windows 10 style) instead of centered (HKCU, no "
           "elevation required).",
       .hive = kHkcu,
       .key_path = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced",
       .value_name = "TaskbarAl",
       .value = RegistryValue::dword(0u),
       .requires_admin = false,
       .category = TweakCategory::ui},
      // 16
      {.id = "hide_taskbar_chat",
       .title = "Hide Chat/Teams from the taskbar",
       .description =
           "Removes the Chat (Microsoft Teams) icon from the taskbar (HKCU, no elevation "
           "required).",
       .hive = kHkcu,
       .key_path = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced",
       .value_name = "TaskbarMn",
       .value = RegistryValue::dword(0u),
       .requires_admin = false,
       .category = TweakCategory::ui},
      // 17
      {.id = "disable_start_suggestions",
       .title = "Disable Start menu suggestions and recommended apps",
       .description =
           "Stops Windows from showing recommended apps, ads and tips in the Start menu (HKCU, no "
           "elevation required).",
       .hive = kHkcu,
       .key_path = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager",
       .value_name = "SubscribedContent-338388Enabled",
       .value = RegistryValue::dword(0u),
       .requires_admin = false,
       .category = TweakCategory::privacy},
      // 18
      {.id = "hide_taskbar_search",
       .title = "Hide the search box from the taskbar",
       .description =
           "Removes the search box/icon from the taskbar for a cleaner bar (search still works "
           "from the Windows key) (HKCU, no elevation required).",
       .hive = kHkcu,
       .key_path = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Search",
       .value_name = "SearchboxTaskbarMode",
       .value = RegistryValue::dword(0u),
       .requires_admin = false,
       .category = TweakCategory::ui},
      // 19
      {.id = "disable_fullscreen_optimizations_global",
       .title = "Disable fullscreen optimizations globally",
       .description =
           "Forces DXGI to honor true exclusive fullscreen instead of Windows' emulation, "
           "reducing stutter and input lag in many older games (HKCU, no elevation required).",
       .hive = kHkcu,
       .key_path = "System\\GameConfigStore",
       .value_name = "GameDVR_DXGIHonorFSEWindowsCompatible",
       .value = RegistryValue::dword(1u),
       .requires_admin = false,
       .category = TweakCategory::gaming},
      // 20
      {.id = "disable_startup_delay",
       .title = "Remove the startup app delay",
       .description =
           "Windows deliberately waits about 10 seconds after sign-in before launching your "
           "startup programs. This removes that wait (HKCU, no elevation required).",
       .hive = kHkcu,
       .key_path = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Serialize",
       .value_name = "StartupDelayInMSec",
       .value = RegistryValue::dword(0u),
       .requires_admin = false,
       .category = TweakCategory::performance},
      // 21
      {.id = "menu_show_delay",
       .title = "Instant menu response",
       .description =
           "Removes the built-in delay before menus open, which makes the whole desktop feel "
           "noticeably snappier (HKCU, no elevation required).",
       .hive = kHkcu,
       .key_path = "Control Panel\\Desktop",
       .value_name = "MenuShowDelay",
       .value = RegistryValue::str("0"),
       .requires_admin = false,
       .category = TweakCategory::performance},
      // 22
      {.id = "disable_power_throttling",
       .title = "Disable CPU power throttling",
       .description =
           "Stops Windows from slowing down background processes to save power - useful on "
           "laptops where throttling causes stutter during long sessions (HKLM, requires "
           "administrator rights).",
       .hive = kHklm,
       .key_path = "SYSTEM\\CurrentControlSet\\Control\\Power\\PowerThrottling",
       .value_name = "PowerThrottlingOff",
       .value = RegistryValue::dword(1u),
       .requires_admin = true,
       .category = TweakCategory::performance},
      // 23
      {.id = "games_gpu_priority",
       .title = "Raise GPU priority for games",
       .description =
           "Tells the multimedia scheduler to give games the highest GPU priority class, so "
           "background apps stop competing for the GPU mid-match (HKLM, requires administrator "
           "rights).",
       .hive = kHklm,
       .key_path =
           "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile\\Tasks\\"
           "Games",
       .value_name = "GPU Priority",
       .value = RegistryValue::dword(8u),
       .requires_admin = true,
       .category = TweakCategory::gaming},
      // 24
      {.id = "disable_tailored_experiences",
       .title = "Disable tailored experiences",
       .description = "Stops Windows from using your diagnostic data to personalize ads, tips and "
                      "recommendations (HKCU, no elevation required).",
       .hive = kHkcu,
       .key_path = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Privacy",
       .value_name = "TailoredExperiencesWithDiagnosticDataEnabled",
       .value = RegistryValue::dword(0u),
       .requires_admin = false,
       .category = TweakCategory::privacy},
      // 25
      {.id = "disable_app_launch_tracking",
       .title = "Stop tracking which apps you open",
       .description =
           "Windows records how often you launch each program to rank Start menu results. This "
           "turns that logging off (HKCU, no elevation required).",
       .hive = kHkcu,
       .key_path = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced",
       .value_name = "Start_TrackProgs",
       .value = RegistryValue::dword(0u),
       .requires_admin = false,
       .category = TweakCategory::privacy},
      // 26
      {.id = "disable_feedback_requests",
       .title = "Stop Windows feedback prompts",
       .description =
           "Prevents Windows from interrupting you with 'How likely are you to recommend...' "
           "surveys (HKCU, no elevation required).",
       .hive = kHkcu,
       .key_path = "SOFTWARE\\Microsoft\\Siuf\\Rules",
       .value_name = "NumberOfSIUFInPeriod",
       .value = RegistryValue::dword(0u),
       .requires_admin = false,
       .category = TweakCategory::privacy},
      // 27
      {.id = "disable_cortana",
       .title = "Disable Cortana",
       .description =
           "Turns Cortana off through system policy, freeing the background resources it reserves "
           "(HKLM, requires administrator rights).",
       .hive = kHklm,
       .key_path = "SOFTWARE\\Policies\\Microsoft\\Windows\\Windows Search",
       .value_name = "AllowCortana",
       .value = RegistryValue::dword(0u),
       .requires_admin = true,
       .category = TweakCategory::privacy},
      // 28
      {.id = "show_file_extensions",
       .title = "Always show file extensions",
       .description =
           "Reveals the real extension of every file. Worth turning on for safety alone: it "
           "exposes files like 'invoice.pdf.exe' that Windows otherwise hides (HKCU, no elevation "
           "required).",
       .hive = kHkcu,
       .key_path = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced",
       .value_name = "HideFileExt",
       .value = RegistryValue::dword(0u),
       .requires_admin = false,
       .category = TweakCategory::ui},
      // 29
      {.id = "hide_taskbar_widgets",
       .title = "Hide Widgets from the taskbar",
       .description =
           "Removes the weather/news Widgets button, which loads content in the background even "
           "when you never open it (HKCU, no elevation required).",
       .hive = kHkcu,
       .key_path = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced",
       .value_name = "TaskbarDa",
       .value = RegistryValue::dword(0u),
       .requires_admin = false,
       .category = TweakCategory::ui},
      // 30
      {.id = "disable_transparency",
       .title = "Disable transparency effects",
       .description =
           "Turns off the blur/acrylic effects in the taskbar and menus. Small but real GPU "
           "saving, and it makes older or integrated-graphics machines feel smoother (HKCU, no "
           "elevation required).",
       .hive = kHkcu,
       .key_path = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
       .value_name = "EnableTransparency",
       .value = RegistryValue::dword(0u),
       .requires_admin = false,
       .category = TweakCategory::ui},
      // 31
      {.id = "disable_window_animations",
       .title = "Instant window animations",
       .description =
           "Removes the slide/fade animation Windows plays every time a window opens, closes or "
           "minimizes. The animation is pure waiting time — cutting it makes the desktop respond "
           "the moment you click, and frees the GPU work behind it (HKCU, no elevation required).",
       .hive = kHkcu,
       .key_path = "Control Panel\\Desktop\\WindowMetrics",
       .value_name = "MinAnimate",
       .value = RegistryValue::str("0"),
       .requires_admin = false,
       .category = TweakCategory::performance},
      // 32
      {.id = "disable_drag_full_windows",
       .title = "Lighter window dragging",
       .description =
           "Draws an outline while you drag a window instead of repainting its whole contents "
           "every frame. Barely noticeable on a fast GPU, a clear difference on integrated "
           "graphics or an older machine (HKCU, no elevation required).",
       .hive = kHkcu,
       .key_path = "Control Panel\\Desktop",
       .value_name = "DragFullWindows",
       .value = RegistryValue::str("0"),
       .requires_admin = false,
       .category = TweakCategory::performance},
      // 33
      {.id = "mouse_hover_delay",
       .title = "Instant mouse hover response",
       .description =
           "Windows waits 400 ms before reacting to the pointer resting on something - taskbar "
           "previews, tooltips, menu hovers. This drops that wait to almost nothing, so the "
           "interface follows the mouse instead of trailing it (HKCU, no elevation required).",
       .hive = kHkcu,
       .key_path = "Control Panel\\Mouse",
       .value_name = "MouseHoverTime",
       .value = RegistryValue::str("10"),
       .requires_admin = false,
       .category = TweakCategory::performance},
      // 34
      {.id = "disable_background_apps",
       .title = "Stop apps running in the background",
       .description =
           "Stops Store apps from running, refreshing and polling the network while you are not "
           "using them. This is real CPU, RAM and battery spent on apps you did not open (HKCU, "
           "no elevation required).",
       .hive = kHkcu,
       .key_path = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\BackgroundAccessApplications",
       .value_name = "GlobalUserDisabled",
       .value = RegistryValue::dword(1u),
       .requires_admin = false,
       .category = TweakCategory::performance},
      // 35
      {.id = "disable_delivery_optimization",
       .title = "Stop sharing Windows updates with strangers",
       .description =
           "Windows uploads downloaded update files to other PCs over your connection by default. "
           "This limits Delivery Optimization to your own machine, which stops that upload eating "
           "bandwidth mid-game (HKLM, requires administrator rights).",
       .hive = kHklm,
       .key_path = "SOFTWARE\\Policies\\Microsoft\\Windows\\DeliveryOptimization",
       .value_name = "DODownloadMode",
       .value = RegistryValue::dword(0u),
       .requires_admin = true,
       .category = TweakCategory::maintenance},
      // 36
      {.id = "disable_copilot",
       .title = "Disable Windows Copilot",
       .description =
           "Removes the Copilot assistant from the taskbar and stops it running in the "
           "background. Windows ships it enabled and there is no permanent off switch in Settings "
           "— this sets the system policy that turns it off for good (HKCU, no elevation "
           "required).",
       .hive = kHkcu,
       .key_path = "Software\\Policies\\Microsoft\\Windows\\WindowsCopilot",
       .value_name = "TurnOffWindowsCopilot",
       .value = RegistryValue::dword(1u),
       .requires_admin = false,
       .category = TweakCategory::privacy},
      // 37
      {.id = "disable_suggested_apps",
       .title = "Stop Windows installing apps by itself",
       .description =
           "Windows quietly installs \"suggested\" apps and games into your Start menu without "
           "asking, on a fresh install and again after big updates. This turns that off, so "
           "nothing lands on your machine that you didn't choose (HKCU, no elevation required).",
       .hive = kHkcu,
       .key_path = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager",
       .value_name = "SilentInstalledAppsEnabled",
       .value = RegistryValue::dword(0u),
       .requires_admin = false,
       .category = TweakCategory::privacy},
      // 38
      {.id = "disable_mouse_acceleration",
       .title = "Disable mouse acceleration",
       .description =
           "Turns off \"Enhance pointer precision\", which makes the cursor travel further when "
           "you move the mouse faster. That variable response is exactly what you don't want when "
           "aiming: the same physical flick should always cover the same distance on screen "
           "(HKCU, no elevation required).",
       .hive = kHkcu,
       .key_path = "Control Panel\\Mouse",
       .value_name = "MouseSpeed",
       .value = RegistryValue::str("0"),
       .requires_admin = false,
       .category = TweakCategory::gaming},
      // 39
      {.id = "disable_sticky_keys_prompt",
       .title = "Stop the Sticky Keys popup",
       .description =
           "Tapping Shift five times normally opens the Sticky Keys dialog — which in a game "
           "means an alt-tab out of fullscreen at the worst possible moment, usually mid-fight. "
           "This disables the shortcut and its prompt; Sticky Keys itself stays available in "
           "Settings (HKCU, no elevation required).",
       .hive = kHkcu,
       .key_path = "Control Panel\\Accessibility\\StickyKeys",
       .value_name = "Flags",
       .value = RegistryValue::str("506"),
       .requires_admin = false,
       .category = TweakCategory::gaming},
      // 40
      {.id = "disable_recall",
       .title = "Disable Recall (AI screen snapshots)",
       .description =
           "Recall takes a screenshot of your desktop every few seconds and builds a searchable, "
           "AI-indexed history of everything you have looked at — passwords and private messages "
           "included, since it captures whatever is on screen. This sets the system policy that "
           "stops it analysing or storing anything (HKLM, requires administrator rights).",
       .hive = kHklm,
       .key_path = "SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsAI",
       .value_name = "DisableAIDataAnalysis",
       .value = RegistryValue::dword(1u),
       .requires_admin = true,
       .category = TweakCategory::privacy},
      // 41
      {.id = "global_timer_resolution",
       .title = "Global timer resolution",
       .description =
           "Sets the GlobalTimerResolutionRequests registry flag to 1. This does not itself "
           "request or verify a specific timer resolution. Behavior depends on the Windows "
           "version; lower latency or higher FPS is not guaranteed. Restart required (HKLM, "
           "administrator rights required).",
       .hive = kHklm,
       .key_path = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\kernel",
       .value_name = "GlobalTimerResolutionRequests",
       .value = RegistryValue::dword(1u),
       .requires_admin = true,
       .category = TweakCategory::gaming},
      // 42
      {.id = "disable_memory_integrity",
       .title = "Disable Memory Integrity (VBS)",
       .description =
           "Requests that Memory Integrity (HVCI) be disabled. If applied, this removes a layer "
           "of kernel protection; other VBS features may remain active. Performance impact varies "
           "by hardware and workload. Policy or UEFI lock may prevent the change. Restart and "
           "verify the status in Windows Security (HKLM, administrator rights required).",
       .hive = kHklm,
       .key_path = "SYSTEM\\CurrentControlSet\\Control\\DeviceGuard\\Scenarios\\"
                   "HypervisorEnforcedCodeIntegrity",
       .value_name = "Enabled",
       .value = RegistryValue::dword(0u),
       .requires_admin = true,
       .category = TweakCategory::gaming},
  }};
  // Dereferencing hands callers a reference into the heap array rather than a copy, so the rows
  // keep one address for the rest of the process.
  return *rows;
}

}  // namespace

// The span covers the 42 rows in table order: 12 privacy, 10 performance, 9 ui, 9 gaming and 2
// maintenance. Several rows share a key but each names its own value, for example six under
// Explorer\Advanced (rows 2, 15, 16, 25, 28, 29). Two rows write a value that a registry-group row
// also writes with the same data. games_gpu_priority writes GPU Priority, Dword 8, as
// games_task_priority does. disable_mouse_acceleration writes MouseSpeed, Str "0", as
// reduce_input_lag does. Changing either side leaves the other still writing the old data.
std::span<const RegistryTweak> registry_tweak_catalog() { return table(); }

// A linear scan of at most 42 string_view comparisons, each equal only when length and bytes both
// match. So "dark_mode" returns row 1, while "Dark_Mode" or "dark_mode " finds nothing. The first
// row in table order whose id matches wins. The returned pointer targets the never-freed heap
// array, so it stays valid for the life of the process and may be kept across calls.
const RegistryTweak* find_registry_tweak(std::string_view id) {
  for (const RegistryTweak& row : table()) {
    // Because the loop binds each row by reference, this is the address of the array element
    // itself, not of a temporary copy.
    if (row.id == id) return &row;
  }
  // Reached for any id that matches no row; callers must check for nullptr before reading a field.
  return nullptr;
}

}  // namespace zintrel
