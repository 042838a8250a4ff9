#include "platform/process.h"

#include <algorithm>
#include <system_error>
#include <thread>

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
SysResult<std::wstring> environment_block(const ChildOptions& options) {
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

struct Pipe {
  ScopedHandle read_end;
  ScopedHandle write_end;
};

// Both ends are created inheritable and the parent's end is made private again; the child's
// end reaches only this child through the handle list below.
SysStatus make_pipe(Pipe& pipe, bool child_reads) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  if (!::CreatePipe(pipe.read_end.receive(), pipe.write_end.receive(), &inheritable, 0)) {
    return Fail(last_error());
  }
  HANDLE parent_end = child_reads ? pipe.write_end.get() : pipe.read_end.get();
  if (!::SetHandleInformation(parent_end, HANDLE_FLAG_INHERIT, 0)) return Fail(last_error());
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

// Reads a pipe to its end; the end of a pipe is ERROR_BROKEN_PIPE once the child lets go.
DWORD drain(HANDLE pipe, std::string& into) {
  char buffer[64 * 1024];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr)) {
      const DWORD error = ::GetLastError();
      return error == ERROR_BROKEN_PIPE ? ERROR_SUCCESS : error;
    }
    if (got == 0) return ERROR_SUCCESS;
    into.append(buffer, got);
  }
}

// A child that ends or closes its input before taking all of it is not a failure of ours.
void feed(ScopedHandle pipe, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    DWORD written = 0;
    if (!::WriteFile(pipe.get(), bytes.data(), chunk, &written, nullptr)) return;
    bytes.remove_prefix(written);
  }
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

void exit_process_now(int code) {
  // TerminateProcess rather than ExitProcess: no DLL detach, no CRT exit table, no destructors.
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(code));
  ::ExitProcess(static_cast<UINT>(code));
}

SysResult<ChildOutcome> run_child(const fs::path& program, const std::vector<std::string>& arguments,
                                  const ChildOptions& options) {
  std::error_code ec;
  const fs::path program_path = fs::absolute(program, ec);
  if (ec) return Fail(windows_error(static_cast<std::uint32_t>(ec.value())));
  auto line = command_line(program_path, arguments);
  if (!line.ok()) return Fail(std::move(line).error());
  auto environment = environment_block(options);
  if (!environment.ok()) return Fail(std::move(environment).error());

  Pipe input, output, error;
  if (auto made = make_pipe(input, /*child_reads=*/true); !made.ok()) return Fail(made.error());
  if (auto made = make_pipe(output, false); !made.ok()) return Fail(made.error());
  if (auto made = make_pipe(error, false); !made.ok()) return Fail(made.error());
  InheritedHandles inherited;
  if (auto set = inherited.set(input.read_end.get(), output.write_end.get(),
                               error.write_end.get());
      !set.ok()) {
    return Fail(set.error());
  }

  // The helpers start before the child: should one fail to start, no child has been started.
  // Should the child fail to start, closing its ends below lets them finish at once.
  ChildOutcome outcome;
  DWORD error_read_result = ERROR_SUCCESS;
  std::jthread error_reader;
  std::jthread input_feeder;
  try {
    error_reader = std::jthread([&, pipe = error.read_end.get()] {
      error_read_result = drain(pipe, outcome.standard_error);
    });
    if (!options.standard_input.empty()) {
      input_feeder = std::jthread(feed, std::move(input.write_end), options.standard_input);
    }
  } catch (const std::system_error&) {
    error.write_end.reset();  // lets a started reader see the end before it is joined
    return Fail(windows_error(ERROR_NOT_ENOUGH_MEMORY));
  }
  input.write_end.reset();  // no input: the child reads an empty stream

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = input.read_end.get();
  startup.StartupInfo.hStdOutput = output.write_end.get();
  startup.StartupInfo.hStdError = error.write_end.get();
  startup.lpAttributeList = inherited.get();
  PROCESS_INFORMATION started{};
  const BOOL created = ::CreateProcessW(
      program_path.c_str(), line->data(), nullptr, nullptr, TRUE,
      CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT,
      environment->data(), options.working_folder ? options.working_folder->c_str() : nullptr,
      &startup.StartupInfo, &started);
  const SystemError create_error = created ? SystemError{} : last_error();
  input.read_end.reset();
  output.write_end.reset();
  error.write_end.reset();
  if (!created) {
    output.read_end.reset();
    error_reader.join();
    input_feeder = {};
    return Fail(create_error);
  }
  ScopedHandle process(started.hProcess);
  ScopedHandle thread(started.hThread);

  const DWORD output_read_result = drain(output.read_end.get(), outcome.standard_output);
  error_reader.join();
  input_feeder = {};
  if (::WaitForSingleObject(process.get(), INFINITE) != WAIT_OBJECT_0) return Fail(last_error());
  DWORD exit_code = 0;
  if (!::GetExitCodeProcess(process.get(), &exit_code)) return Fail(last_error());
  if (output_read_result != ERROR_SUCCESS) return Fail(windows_error(output_read_result));
  if (error_read_result != ERROR_SUCCESS) return Fail(windows_error(error_read_result));
  outcome.exit_code = static_cast<std::int32_t>(exit_code);
  return outcome;
}

}  // namespace zintrel::platform
