#include "platform/process.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>

#include "common/command_line.h"
#include "platform/win32/win32_support.h"

namespace zintrel::platform {
namespace fs = std::filesystem;
using win32::last_error;
using win32::ScopedHandle;

namespace {

constexpr DWORD kLongestModulePath = 32768;

SysResult<std::wstring> to_wide_argument(std::string_view text) {
  auto wide = win32::to_wide(text);
  if (!wide) return Fail(windows_error(ERROR_INVALID_PARAMETER));
  return std::move(*wide);
}

// The name of an environment entry; entries such as "=C:=C:\work" keep their leading '='.
std::wstring_view entry_name(std::wstring_view entry) {
  return entry.substr(0, entry.find(L'=', 1));
}

// Windows compares variable names ignoring case, by its own ordinal upper-casing.
int compare_names(std::wstring_view a, std::wstring_view b) {
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE);
}

std::vector<std::wstring> parent_environment() {
  std::vector<std::wstring> entries;
  wchar_t* block = ::GetEnvironmentStringsW();
  if (block == nullptr) return entries;
  for (const wchar_t* entry = block; *entry != L'\0'; entry += entries.back().size() + 1) {
    entries.emplace_back(entry);
  }
  ::FreeEnvironmentStringsW(block);
  return entries;
}

// The sorted, double-NUL-terminated block CreateProcessW takes with CREATE_UNICODE_ENVIRONMENT.
SysResult<std::wstring> environment_block(const SpawnOptions& options) {
  std::vector<std::wstring> entries =
      options.clear_environment ? std::vector<std::wstring>() : parent_environment();
  for (const auto& [name, value] : options.environment) {
    if (name.empty() || name.find('=') != std::string::npos) {
      return Fail(windows_error(ERROR_INVALID_PARAMETER));
    }
    auto wide_name = to_wide_argument(name);
    if (!wide_name.ok()) return Fail(std::move(wide_name).error());
    std::erase_if(entries, [&](const std::wstring& entry) {
      return compare_names(entry_name(entry), *wide_name) == CSTR_EQUAL;
    });
    if (!value) continue;
    auto wide_value = to_wide_argument(*value);
    if (!wide_value.ok()) return Fail(std::move(wide_value).error());
    entries.push_back(*wide_name + L"=" + *wide_value);
  }
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return compare_names(entry_name(a), entry_name(b)) == CSTR_LESS_THAN;
  });
  std::wstring block;
  for (const auto& entry : entries) {
    block += entry;
    block += L'\0';
  }
  if (entries.empty()) block += L'\0';
  block += L'\0';
  return block;
}

// The program in quotes (a path holds no quote, and the first token is parsed without escapes),
// then the arguments quoted so that the standard parsing gives them back unchanged.
SysResult<std::wstring> command_line(const fs::path& program,
                                     const std::vector<std::string>& arguments) {
  return to_wide_argument("\"" + path_to_utf8(program) + "\"" + windows_parameters(arguments));
}

SECURITY_ATTRIBUTES inheritable_attributes() {
  return SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
}

SysResult<ScopedHandle> open_null_device(bool child_reads) {
  SECURITY_ATTRIBUTES inheritable = inheritable_attributes();
  ScopedHandle device(::CreateFileW(L"NUL", child_reads ? GENERIC_READ : GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!device.is_valid()) return Fail(last_error());
  return device;
}

// The two ends of one stream: the parent's (a pipe end, or nothing) and the child's, an
// inheritable handle closed once the child holds its copy.
struct StreamEnds {
  ScopedHandle parent;
  ScopedHandle child;
};

// Only the child's end is inheritable; the parent's end is made private again at once.
SysStatus connect_stream(DWORD standard_handle, ChildStream choice, StreamEnds& ends) {
  const bool child_reads = standard_handle == STD_INPUT_HANDLE;
  if (choice == ChildStream::inherited) {
    // A copy the child may inherit, so that our own handle's flags stay as they are. A process
    // without the stream (a program with no console) gives the child the null device.
    const HANDLE own = ::GetStdHandle(standard_handle);
    if (own != nullptr && own != INVALID_HANDLE_VALUE) {
      const HANDLE self = ::GetCurrentProcess();
      if (::DuplicateHandle(self, own, self, ends.child.receive(), 0, TRUE,
                            DUPLICATE_SAME_ACCESS)) {
        return {};
      }
      if (::GetLastError() != ERROR_INVALID_HANDLE) return Fail(last_error());
    }
    choice = ChildStream::empty;
  }
  if (choice == ChildStream::empty) {
    auto device = open_null_device(child_reads);
    if (!device.ok()) return Fail(std::move(device).error());
    ends.child = std::move(*device);
    return {};
  }
  SECURITY_ATTRIBUTES inheritable = inheritable_attributes();
  ScopedHandle read_end;
  ScopedHandle write_end;
  if (!::CreatePipe(read_end.receive(), write_end.receive(), &inheritable, 0)) {
    return Fail(last_error());
  }
  ends.child = std::move(child_reads ? read_end : write_end);
  ends.parent = std::move(child_reads ? write_end : read_end);
  if (!::SetHandleInformation(ends.parent.get(), HANDLE_FLAG_INHERIT, 0)) return Fail(last_error());
  return {};
}

// Limits what the child inherits to its three standard handles, so that a child started at the
// same time by another thread cannot keep our pipes open (and us waiting) by inheriting them.
class InheritedHandles {
 public:
  InheritedHandles() = default;
  ~InheritedHandles() {
    if (list_ != nullptr) ::DeleteProcThreadAttributeList(list_);
  }
  InheritedHandles(const InheritedHandles&) = delete;
  InheritedHandles& operator=(const InheritedHandles&) = delete;

  SysStatus set(HANDLE input, HANDLE output, HANDLE error) {
    handles_[0] = input;
    handles_[1] = output;
    handles_[2] = error;
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (!::InitializeProcThreadAttributeList(list, 1, 0, &size)) return Fail(last_error());
    list_ = list;
    if (!::UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_,
                                     sizeof handles_, nullptr, nullptr)) {
      return Fail(last_error());
    }
    return {};
  }
  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

 private:
  HANDLE handles_[3] = {};
  std::vector<unsigned char> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

// Reads a pipe to its end into `into`; gives the failure, if any.
SysStatus drain(PipeEnd& pipe, std::string& into) {
  auto bytes = pipe.read_to_end();
  if (!bytes.ok()) return Fail(std::move(bytes).error());
  into = std::move(*bytes);
  return {};
}

}  // namespace

SysResult<fs::path> current_executable_path() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), size);
    if (length == 0) return Fail(last_error());
    if (length < size) {
      buffer.resize(length);
      return fs::path(buffer);
    }
    if (size >= kLongestModulePath) return Fail(windows_error(ERROR_INSUFFICIENT_BUFFER));
    buffer.resize(std::min<DWORD>(size * 2, kLongestModulePath));
  }
}

std::uint32_t current_process_id() { return ::GetCurrentProcessId(); }

bool is_process_elevated() {
  ScopedHandle token;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.receive())) return false;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  if (!::GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size)) {
    return false;
  }
  return elevation.TokenIsElevated != 0;
}

static_assert(kNormalPriorityClass == NORMAL_PRIORITY_CLASS &&
              kIdlePriorityClass == IDLE_PRIORITY_CLASS &&
              kHighPriorityClass == HIGH_PRIORITY_CLASS &&
              kRealtimePriorityClass == REALTIME_PRIORITY_CLASS &&
              kBelowNormalPriorityClass == BELOW_NORMAL_PRIORITY_CLASS &&
              kAboveNormalPriorityClass == ABOVE_NORMAL_PRIORITY_CLASS);

std::optional<ProcessImage> query_process_image(std::uint32_t id) {
  ScopedHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
  if (!process.is_valid()) return std::nullopt;
  std::wstring buffer(MAX_PATH, L'\0');
  DWORD length = static_cast<DWORD>(buffer.size());
  const bool named = ::QueryFullProcessImageNameW(process.get(), 0, buffer.data(), &length);
  const DWORD priority_class = ::GetPriorityClass(process.get());
  if (!named) return std::nullopt;
  buffer.resize(length);
  return ProcessImage{utf16_to_utf8_lossy(std::u16string(buffer.begin(), buffer.end())),
                      priority_class};
}

void exit_process_now(int code) {
  // TerminateProcess rather than ExitProcess: no DLL detach, no CRT exit table, no destructors.
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(code));
  ::ExitProcess(static_cast<UINT>(code));
}

PipeEnd::PipeEnd(PipeEnd&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

PipeEnd& PipeEnd::operator=(PipeEnd&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

PipeEnd::~PipeEnd() { close(); }

bool PipeEnd::is_open() const { return handle_ != nullptr; }

void PipeEnd::close() {
  if (handle_ != nullptr) ::CloseHandle(handle_);
  handle_ = nullptr;
}

SysResult<std::size_t> PipeEnd::read(char* buffer, std::size_t capacity) {
  if (handle_ == nullptr) return Fail(windows_error(ERROR_INVALID_HANDLE));
  const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(capacity, 1u << 30));
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(handle_, buffer, chunk, &got, nullptr)) {
      // The end of a pipe is ERROR_BROKEN_PIPE once the child lets go of its end.
      if (::GetLastError() == ERROR_BROKEN_PIPE) return std::size_t{0};
      return Fail(last_error());
    }
    // A writer's zero-byte write arrives as an empty read; it is not the end.
    if (got > 0 || chunk == 0) return static_cast<std::size_t>(got);
  }
}

SysStatus PipeEnd::write_all(std::string_view bytes) {
  if (handle_ == nullptr) return Fail(windows_error(ERROR_INVALID_HANDLE));
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
    DWORD written = 0;
    if (!::WriteFile(handle_, bytes.data(), chunk, &written, nullptr)) {
      const DWORD error = ::GetLastError();
      // ERROR_NO_DATA: the reader closed its end.
      if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE) {
        return Fail(windows_error(ERROR_BROKEN_PIPE));
      }
      return Fail(windows_error(error));
    }
    bytes.remove_prefix(written);
  }
  return {};
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : process_(std::exchange(other.process_, nullptr)),
      id_(std::exchange(other.id_, 0)),
      exit_code_(std::exchange(other.exit_code_, std::nullopt)),
      input_(std::move(other.input_)),
      output_(std::move(other.output_)),
      error_(std::move(other.error_)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    ChildProcess previous(std::move(*this));  // lets go of what this held, as the destructor does
    process_ = std::exchange(other.process_, nullptr);
    id_ = std::exchange(other.id_, 0);
    exit_code_ = std::exchange(other.exit_code_, std::nullopt);
    input_ = std::move(other.input_);
    output_ = std::move(other.output_);
    error_ = std::move(other.error_);
  }
  return *this;
}

ChildProcess::~ChildProcess() {
  input_.close();
  output_.close();
  error_.close();
  if (process_ != nullptr) ::CloseHandle(process_);
}

SysResult<ChildProcess> ChildProcess::start(const fs::path& program,
                                            const std::vector<std::string>& arguments,
                                            const SpawnOptions& options) {
  std::error_code ec;
  const fs::path program_path = fs::absolute(program, ec);
  if (ec) return Fail(windows_error(static_cast<std::uint32_t>(ec.value())));
  auto line = command_line(program_path, arguments);
  if (!line.ok()) return Fail(std::move(line).error());
  auto environment = environment_block(options);
  if (!environment.ok()) return Fail(std::move(environment).error());

  StreamEnds ends[3];
  const std::pair<DWORD, ChildStream> streams[3] = {
      {STD_INPUT_HANDLE, options.streams.input},
      {STD_OUTPUT_HANDLE, options.streams.output},
      {STD_ERROR_HANDLE, options.streams.error},
  };
  for (int i = 0; i < 3; ++i) {
    if (auto connected = connect_stream(streams[i].first, streams[i].second, ends[i]);
        !connected.ok()) {
      return Fail(connected.error());
    }
  }
  InheritedHandles inherited;
  if (auto set = inherited.set(ends[0].child.get(), ends[1].child.get(), ends[2].child.get());
      !set.ok()) {
    return Fail(set.error());
  }

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = ends[0].child.get();
  startup.StartupInfo.hStdOutput = ends[1].child.get();
  startup.StartupInfo.hStdError = ends[2].child.get();
  startup.lpAttributeList = inherited.get();
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(
          program_path.c_str(), line->data(), nullptr, nullptr, TRUE,
          CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT,
          environment->data(), options.working_folder ? options.working_folder->c_str() : nullptr,
          &startup.StartupInfo, &started)) {
    return Fail(last_error());
  }
  ::CloseHandle(started.hThread);

  ChildProcess child;
  child.process_ = started.hProcess;
  child.id_ = started.dwProcessId;
  child.input_ = PipeEnd(ends[0].parent.release());
  child.output_ = PipeEnd(ends[1].parent.release());
  child.error_ = PipeEnd(ends[2].parent.release());
  return child;
}

SysResult<ChildOutcome> ChildProcess::communicate(std::string_view input) {
  ChildOutcome outcome;
  SysStatus error_read;
  SysStatus output_read;
  SysStatus thread_start;
  {
    // Anonymous pipes have no waiting on several at once: the input and the error stream get a
    // thread each, the output is read on this one.
    std::jthread error_reader;
    std::jthread input_feeder;
    try {
      if (error_.is_open()) {
        error_reader = std::jthread([&] { error_read = drain(error_, outcome.standard_error); });
      }
      if (input.empty()) input_.close();
      if (input_.is_open()) {
        // A child that ends or closes its input before taking all of it is not a failure of
        // ours, so the write's result does not count.
        input_feeder = std::jthread(
            [pipe = std::move(input_), input]() mutable { (void)pipe.write_all(input); });
      }
    } catch (const std::system_error&) {
      // Closing our ends lets the child, and a reader already started, come to an end.
      input_.close();
      output_.close();
      thread_start = Fail(windows_error(ERROR_NOT_ENOUGH_MEMORY));
    }
    if (output_.is_open()) output_read = drain(output_, outcome.standard_output);
  }
  input_.close();
  output_.close();
  error_.close();
  auto exit_code = wait();
  if (!thread_start.ok()) return Fail(thread_start.error());
  if (!output_read.ok()) return Fail(output_read.error());
  if (!error_read.ok()) return Fail(error_read.error());
  if (!exit_code.ok()) return Fail(std::move(exit_code).error());
  outcome.exit_code = *exit_code;
  return outcome;
}

SysResult<std::int32_t> ChildProcess::wait() {
  if (exit_code_) return *exit_code_;
  if (process_ == nullptr) return Fail(windows_error(ERROR_INVALID_HANDLE));
  if (::WaitForSingleObject(process_, INFINITE) != WAIT_OBJECT_0) return Fail(last_error());
  DWORD exit_code = 0;
  if (!::GetExitCodeProcess(process_, &exit_code)) return Fail(last_error());
  exit_code_ = static_cast<std::int32_t>(exit_code);
  return *exit_code_;
}

SysStatus ChildProcess::kill() {
  if (exit_code_) return {};
  if (process_ == nullptr) return Fail(windows_error(ERROR_INVALID_HANDLE));
  if (::TerminateProcess(process_, 1)) return {};
  const SystemError error = last_error();
  // Refused because the process is already gone: that is what was asked for.
  if (::WaitForSingleObject(process_, 0) == WAIT_OBJECT_0) return {};
  return Fail(error);
}

}  // namespace zintrel::platform
