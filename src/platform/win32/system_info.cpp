// The system-information seam on Windows: processor brand (CPUID) and times (GetSystemTimes),
// core count (GetLogicalProcessorInformationEx), GlobalMemoryStatusEx, GetTickCount64, the
// process list of NtQuerySystemInformation and EmptyWorkingSet.
#include <windows.h>
#include <psapi.h>

#include <cpuid.h>

#include <cstring>
#include <vector>

#include "platform/system_info.h"
#include "platform/win32/win32_support.h"

namespace zintrel::platform {
namespace {

// The information class and status code used by list_processes with NtQuerySystemInformation.
constexpr ULONG kSystemProcessInformation = 5;
constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);

// The documented head of one entry of the process list (SYSTEM_PROCESS_INFORMATION).
// A creation time in 100 ns units since 1601 as whole seconds since 1970; 0 before 1970.
std::uint64_t seconds_since_1970(LONGLONG since_1601) {
  // Worked example: kFrom1601To1970 + 25000000 gives 2 seconds, the division truncating; any value
  // at or below the constant gives 0.
  constexpr LONGLONG kFrom1601To1970 = 116444736000000000LL;
  return since_1601 > kFrom1601To1970
             ? static_cast<std::uint64_t>((since_1601 - kFrom1601To1970) / 10000000LL)
             : 0;
}

// The full path of the process's executable, when the process can be opened for it.
std::optional<std::string> image_path_of(std::uint32_t id) {
  // Limited query access is enough to read the image name; when it is denied the path is simply
  // absent.
  win32::ScopedHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
  if (!process.is_valid()) return std::nullopt;
  // Holds 32768 UTF-16 units; on success the call sets length to the units written, and the resize
  // drops the unused tail.
  std::wstring buffer(32768, L'\0');
  DWORD length = static_cast<DWORD>(buffer.size());
  if (!::QueryFullProcessImageNameW(process.get(), 0, buffer.data(), &length)) return std::nullopt;
  buffer.resize(length);
  return win32::from_wide(buffer);
}

// Read straight from the buffer NtQuerySystemInformation fills; records follow one another at
// next_entry_offset.
struct ProcessRecord {
  ULONG next_entry_offset;
  ULONG number_of_threads;
  LARGE_INTEGER working_set_private_size;
  ULONG hard_fault_count;
  ULONG number_of_threads_high_watermark;
  ULONGLONG cycle_time;
  LARGE_INTEGER create_time;
  LARGE_INTEGER user_time;
  LARGE_INTEGER kernel_time;
  USHORT image_name_length;  // UNICODE_STRING, in bytes
  USHORT image_name_maximum_length;
  PWSTR image_name_buffer;
  LONG base_priority;
  HANDLE unique_process_id;
  HANDLE inherited_from_unique_process_id;
  ULONG handle_count;
  ULONG session_id;
  ULONG_PTR unique_process_key;
  SIZE_T peak_virtual_size;
  SIZE_T virtual_size;
  ULONG page_fault_count;
  SIZE_T peak_working_set_size;
  SIZE_T working_set_size;
};

using QuerySystemInformation = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);

// GetModuleHandleW finds ntdll without loading it or taking a reference, so nothing has to be
// freed.
QuerySystemInformation query_function() {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  if (ntdll == nullptr) return nullptr;
  return reinterpret_cast<QuerySystemInformation>(
      reinterpret_cast<void*>(::GetProcAddress(ntdll, "NtQuerySystemInformation")));
}

// The brand string spans leaves 0x80000002 to 0x80000004, four registers of four bytes each, 48
// bytes in all; a processor without them gives an empty string.
std::string processor_brand() {
  unsigned int regs[12] = {};
  unsigned int highest = __get_cpuid_max(0x80000000, nullptr);
  if (highest < 0x80000004) return {};
  for (unsigned int leaf = 0; leaf < 3; ++leaf) {
    __get_cpuid(0x80000002 + leaf, &regs[leaf * 4], &regs[leaf * 4 + 1], &regs[leaf * 4 + 2],
                &regs[leaf * 4 + 3]);
  }
  // The 49th byte stays zero, so the text is always terminated, and the return stops at the first
  // NUL inside it.
  char text[49] = {};
  std::memcpy(text, regs, 48);
  return text;
}

std::uint64_t file_time_value(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

class WindowsSystemInfo final : public SystemInfo {
 public:
  // Each of the count entries holds the same brand, read once from the processor running this
  // call.
  std::vector<std::string> processor_brands() override {
    const DWORD count = ::GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    return std::vector<std::string>(count, processor_brand());
  }

  std::optional<ProcessorTimes> processor_times() override {
    FILETIME idle{}, kernel{}, user{};
    if (!::GetSystemTimes(&idle, &kernel, &user)) return std::nullopt;
    // The kernel time includes the idle time.
    return ProcessorTimes{file_time_value(idle), file_time_value(kernel) + file_time_value(user)};
  }

  std::optional<std::uint64_t> physical_core_count() override {
    // The first call passes no buffer only to learn the size; a length still zero means the size
    // could not be learned.
    DWORD length = 0;
    ::GetLogicalProcessorInformationEx(RelationProcessorCore, nullptr, &length);
    if (length == 0) return std::nullopt;
    std::vector<char> buffer(length);
    auto* info = reinterpret_cast<SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(buffer.data());
    if (!::GetLogicalProcessorInformationEx(RelationProcessorCore, info, &length)) {
      return std::nullopt;
    }
    std::uint64_t cores = 0;
    // Entries differ in size, so the walk steps by each entry's Size; a zero Size ends it rather
    // than looping in place.
    for (DWORD offset = 0; offset < length;) {
      const auto* entry =
          reinterpret_cast<const SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(buffer.data() + offset);
      if (entry->Size == 0) break;
      if (entry->Relationship == RelationProcessorCore) ++cores;
      offset += entry->Size;
    }
    if (cores == 0) return std::nullopt;
    return cores;
  }

  PhysicalMemory physical_memory() override {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    // On failure a default-built PhysicalMemory is returned.
    if (!::GlobalMemoryStatusEx(&status)) return {};
    return {status.ullTotalPhys, status.ullAvailPhys};
  }

  std::uint64_t tick_count_ms() override { return ::GetTickCount64(); }

  // On any failure, or after eight size mismatches in a row, the list comes back empty.
  std::vector<ListedProcess> list_processes() override {
    std::vector<ListedProcess> list;
    const QuerySystemInformation query = query_function();
    if (query == nullptr) return list;
    // The list grows between the size query and the read; retry with room to spare.
    std::vector<std::uint64_t> buffer(64 * 1024);
    for (int attempt = 0; attempt < 8; ++attempt) {
      ULONG needed = 0;
      const ULONG bytes = static_cast<ULONG>(buffer.size() * sizeof(std::uint64_t));
      const LONG status = query(kSystemProcessInformation, buffer.data(), bytes, &needed);
      if (status == kInfoLengthMismatch) {
        // Worked example: needed 300000 bytes gives (300000 + 65536) / 8 + 1 = 45693 words, 365544
        // bytes.
        buffer.resize((static_cast<std::size_t>(needed) + 64 * 1024) / sizeof(std::uint64_t) + 1);
        continue;
      }
      // A negative status is an error status.
      if (status < 0) return list;
      const auto* base = reinterpret_cast<const char*>(buffer.data());
      for (std::size_t offset = 0;;) {
        const auto* record = reinterpret_cast<const ProcessRecord*>(base + offset);
        ListedProcess process;
        // The process id arrives as a handle-sized value and is narrowed to 32 bits through
        // uintptr_t.
        process.id =
            static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(record->unique_process_id));
        // The length is in bytes, so it is halved for UTF-16 units, e.g. 24 bytes gives 12 units;
        // a record with no name buffer keeps the default image_name.
        if (record->image_name_buffer != nullptr) {
          process.image_name = utf16_to_utf8_lossy(
              std::u16string_view(reinterpret_cast<const char16_t*>(record->image_name_buffer),
                                  record->image_name_length / 2));
        }
        process.working_set_bytes = record->working_set_size;
        process.cpu_time = static_cast<std::uint64_t>(record->kernel_time.QuadPart) +
                           static_cast<std::uint64_t>(record->user_time.QuadPart);
        process.start_time = seconds_since_1970(record->create_time.QuadPart);
        // Opens each listed process once more, and any process that cannot be opened gets no path.
        process.image_path = image_path_of(process.id);
        list.push_back(std::move(process));
        // A zero offset marks the last record.
        if (record->next_entry_offset == 0) break;
        offset += record->next_entry_offset;
      }
      return list;
    }
    return list;
  }

  // not_opened means the handle could not be opened with query and set-quota access; not_trimmed
  // means the trim call itself failed.
  TrimOutcome empty_working_set(std::uint32_t id) override {
    win32::ScopedHandle process(
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_SET_QUOTA, FALSE, id));
    if (!process.is_valid()) return TrimOutcome::not_opened;
    return ::K32EmptyWorkingSet(process.get()) ? TrimOutcome::trimmed : TrimOutcome::not_trimmed;
  }

  // An empty span passes a null buffer, and the returned length then gives the size the system
  // asked for.
  ProcessorInfoAnswer cache_information(std::span<std::uint8_t> buffer) override {
    DWORD length = static_cast<DWORD>(buffer.size());
    auto* info = buffer.empty()
                     ? nullptr
                     : reinterpret_cast<SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(buffer.data());
    const BOOL succeeded = ::GetLogicalProcessorInformationEx(RelationCache, info, &length);
    return {succeeded != FALSE, length};
  }
};

}  // namespace

// One instance, built on the first call and shared by every later caller.
SystemInfo& system_info() {
  static WindowsSystemInfo info;
  return info;
}

}  // namespace zintrel::platform
