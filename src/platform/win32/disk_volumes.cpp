#include "platform/disk_volumes.h"

#include <vector>

#include "platform/win32/win32_support.h"

// After windows.h, whose types it uses.
#include <winioctl.h>

namespace zintrel::platform {
namespace {

// Mount points are shown, never used as paths, so an unpaired surrogate becomes U+FFFD.
std::string lossy_utf8(std::wstring_view text) {
  return utf16_to_utf8_lossy(std::u16string(text.begin(), text.end()));
}

// Every mount point of the volume ("C:\", "D:\Data\"), from its multi-string.
std::vector<std::wstring> mount_points_of(const std::wstring& volume) {
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  DWORD needed = 0;
  while (!::GetVolumePathNamesForVolumeNameW(volume.c_str(), buffer.data(),
                                             static_cast<DWORD>(buffer.size()), &needed)) {
    if (::GetLastError() != ERROR_MORE_DATA || needed <= buffer.size()) return {};
    buffer.resize(needed);
  }
  std::vector<std::wstring> points;
  for (const wchar_t* at = buffer.data(); *at != L'\0'; at += points.back().size() + 1) {
    points.emplace_back(at);
  }
  return points;
}

// Asks the storage device under the volume whether it incurs a seek penalty. The volume is
// opened without read or write access, which needs no administrator rights.
DiskKind kind_of(std::wstring volume) {
  if (!volume.empty() && volume.back() == L'\\') volume.pop_back();
  win32::ScopedHandle device(::CreateFileW(volume.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING, 0, nullptr));
  if (!device.is_valid()) return DiskKind::unknown;
  STORAGE_PROPERTY_QUERY query{};
  query.PropertyId = StorageDeviceSeekPenaltyProperty;
  query.QueryType = PropertyStandardQuery;
  DEVICE_SEEK_PENALTY_DESCRIPTOR answer{};
  DWORD returned = 0;
  if (!::DeviceIoControl(device.get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, &answer,
                         sizeof answer, &returned, nullptr) ||
      returned < sizeof answer || answer.Size < sizeof answer) {
    return DiskKind::unknown;
  }
  return answer.IncursSeekPenalty ? DiskKind::hdd : DiskKind::ssd;
}

}  // namespace

std::vector<DiskVolume> list_disk_volumes() {
  std::vector<DiskVolume> list;
  wchar_t name[MAX_PATH + 1];
  HANDLE search = ::FindFirstVolumeW(name, MAX_PATH + 1);
  if (search == INVALID_HANDLE_VALUE) return list;
  do {
    const std::wstring volume(name);
    const UINT type = ::GetDriveTypeW(volume.c_str());
    if (type != DRIVE_FIXED && type != DRIVE_REMOVABLE) continue;
    ULARGE_INTEGER available{}, total{}, free{};
    // A reader without a medium, or a volume that cannot be asked, is left out.
    if (!::GetDiskFreeSpaceExW(volume.c_str(), &available, &total, &free) || total.QuadPart == 0) {
      continue;
    }
    const std::vector<std::wstring> points = mount_points_of(volume);
    if (points.empty()) continue;
    const DiskKind kind = kind_of(volume);
    for (const std::wstring& point : points) {
      list.push_back(
          {lossy_utf8(point), total.QuadPart, free.QuadPart, kind, type == DRIVE_REMOVABLE});
    }
  } while (::FindNextVolumeW(search, name, MAX_PATH + 1));
  ::FindVolumeClose(search);
  return list;
}

}  // namespace zintrel::platform
