#pragma once

namespace zintrel {

// The program's version, shown in the configuration, crash reports and the tuning report.
inline constexpr const char kVersion[] = "1.14.3";

// The bundle identifier; also the name of the per-user data folder.
inline constexpr const char kBundleIdentifier[] = "com.oskel.zintrel-app";

}  // namespace zintrel
