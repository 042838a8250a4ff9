// The Windows system error codes the simulated PC's stand-ins answer with, each named once.
#pragma once

#include <cstdint>

namespace zintrel::platform::sim_error {

// Each value is the Windows number for the error its name gives. sim_event_trace.cpp returns these
// as statuses as they stand, and sim_elevation.cpp wraps kCancelled in windows_error.
inline constexpr std::uint32_t kFileNotFound = 2;
inline constexpr std::uint32_t kPathNotFound = 3;
inline constexpr std::uint32_t kAccessDenied = 5;
inline constexpr std::uint32_t kInvalidHandle = 6;
inline constexpr std::uint32_t kSharingViolation = 32;
inline constexpr std::uint32_t kInvalidParameter = 87;
inline constexpr std::uint32_t kInvalidName = 123;
inline constexpr std::uint32_t kBadPathname = 161;
inline constexpr std::uint32_t kAlreadyExists = 183;
inline constexpr std::uint32_t kRegistryCorrupt = 1015;
inline constexpr std::uint32_t kRegistryIoFailed = 1016;
// The code the registry seam gives for any operation on a key that has since been deleted.
inline constexpr std::uint32_t kKeyDeleted = 1018;
// Given when the elevation consent is declined, and when process_trace sees its reader closed.
inline constexpr std::uint32_t kCancelled = 1223;
inline constexpr std::uint32_t kInstanceNotFound = 4201;  // ERROR_WMI_INSTANCE_NOT_FOUND

}  // namespace zintrel::platform::sim_error
