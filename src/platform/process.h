// Process seam: the running process itself, child processes, and what another process tells of
// its image and priority.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/system_error.h"

namespace zintrel::platform {

// Full path of the running executable.
[[nodiscard]] SysResult<std::filesystem::path> current_executable_path();

std::uint32_t current_process_id();

// True when the process token is elevated; false when it is not and also when the token cannot
// be opened or queried. On the simulated PC, the PC decides.
bool is_process_elevated();

// The image names of the processes running now ("chrome.exe"), from a snapshot taken anew at
// each call (Windows' list of all processes, system_info.h; invalid UTF-16 replaced), in the
// list's order; processes listed without an image name are left out. Empty when the list cannot
// be read.
std::vector<std::string> running_process_image_names();

// The priority classes GetPriorityClass gives, as Windows numbers them.
inline constexpr std::uint32_t kNormalPriorityClass = 0x20;
inline constexpr std::uint32_t kIdlePriorityClass = 0x40;
inline constexpr std::uint32_t kHighPriorityClass = 0x80;
inline constexpr std::uint32_t kRealtimePriorityClass = 0x100;
inline constexpr std::uint32_t kBelowNormalPriorityClass = 0x4000;
inline constexpr std::uint32_t kAboveNormalPriorityClass = 0x8000;

// What a process opened for limited querying tells of itself.
struct ProcessImage {
  // The executable's full path in the Win32 form, as text (invalid UTF-16 replaced).
  std::string path;
  std::uint32_t priority_class = 0;  // 0 when Windows did not tell
};

// Opens process `id` with PROCESS_QUERY_LIMITED_INFORMATION (not inheritable) and asks for its
// image path into 260 UTF-16 units and for its priority class. nullopt when it cannot be opened
// or the path query fails (a longer path included).
std::optional<ProcessImage> query_process_image(std::uint32_t id);

// A process as the overlay names it; fields in this order.
struct ForegroundProcess {
  std::string name;  // the executable's file name, trailing ".exe" removed
  std::uint32_t pid = 0;
  std::string priority;  // priority_class_word

  friend bool operator==(const ForegroundProcess&, const ForegroundProcess&) = default;
};

// The text after the last "\" or "/" of `image_path` (all of it without either), with ".exe"
// removed from its end for as long as it ends so (exactly: "GAME.EXE" stays, "a.exe.exe" gives
// "a"). nullopt when nothing is left.
std::optional<std::string> executable_display_name(std::string_view image_path);

// "Normal", "Low", "High", "Realtime", "Below normal", "Above normal" for the six classes;
// "Unknown" for any other value, 0 included.
std::string_view priority_class_word(std::uint32_t priority_class);

// Process `id` named by its image, with its priority; nullopt when query_process_image gives
// nothing or the name is empty.
std::optional<ForegroundProcess> foreground_process_info(std::uint32_t id);

// Ends the process at once with `code`, running no destructors or exit handlers.
[[noreturn]] void exit_process_now(int code);

// Variables set (value) or removed (nullopt) on top of an environment. Names compare as the
// system compares them: ignoring case on Windows, exactly elsewhere.
using EnvironmentChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct ChildOptions {
  // Applied on top of the parent's environment, unless `clear_environment` starts from an
  // empty one.
  EnvironmentChanges environment;
  bool clear_environment = false;
  std::optional<std::filesystem::path> working_folder;
  std::string standard_input;  // written to the child's standard input, which is then closed
};

struct ChildOutcome {
  std::int32_t exit_code = 0;  // a child ended by a signal counts as -(signal number)
  std::string standard_output;
  std::string standard_error;
};

// Starts `program` with `arguments` (not including the program itself), without a console
// window, captures both output streams and waits for it to end. Fails as ChildProcess::spawn.
[[nodiscard]] SysResult<ChildOutcome> run_child(const std::filesystem::path& program,
                                                const std::vector<std::string>& arguments,
                                                const ChildOptions& options = {});

// What one standard stream of a child is connected to.
enum class ChildStream {
  inherited,  // the parent's own stream; the null device when the parent has none
  piped,      // a pipe whose other end the parent holds (ChildProcess::standard_input() ...)
  empty,      // the null device: reading ends at once, writes are discarded
};

struct ChildStreams {
  ChildStream input = ChildStream::inherited;
  ChildStream output = ChildStream::inherited;
  ChildStream error = ChildStream::inherited;
};

struct SpawnOptions {
  // As in ChildOptions.
  EnvironmentChanges environment;
  bool clear_environment = false;
  std::optional<std::filesystem::path> working_folder;
  ChildStreams streams;
};

// The parent's end of a pipe to a child. Move-only; closing it, or letting it go, is what ends
// the child's input, or lets a child writing into a pipe nobody reads fail instead of stall.
class PipeEnd {
 public:
  PipeEnd() = default;
  PipeEnd(PipeEnd&& other) noexcept;
  PipeEnd& operator=(PipeEnd&& other) noexcept;
  PipeEnd(const PipeEnd&) = delete;
  PipeEnd& operator=(const PipeEnd&) = delete;
  ~PipeEnd();

  bool is_open() const;

  // Waits for at least one byte and reads at most `capacity`; 0 once the child has closed its
  // end (and it ended, or let go of the stream) and everything has been read.
  [[nodiscard]] SysResult<std::size_t> read(char* buffer, std::size_t capacity);
  // Reads until the child closes its end.
  [[nodiscard]] SysResult<std::string> read_to_end();
  // Writes every byte; a child that no longer reads its end is code 109.
  [[nodiscard]] SysStatus write_all(std::string_view bytes);

  void close();

 private:
  friend class ChildProcess;
#ifdef _WIN32
  explicit PipeEnd(void* handle) : handle_(handle) {}
  void* handle_ = nullptr;
#else
  explicit PipeEnd(int fd) : fd_(fd) {}
  int fd_ = -1;
#endif
};

// A started child process. Move-only. Letting it go closes the parent's pipe ends but neither
// waits for the child nor ends it; on POSIX a child not waited for stays unreaped until this
// process ends, so callers wait.
class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // Starts `program` with `arguments` (not including the program itself) without a console
  // window and returns at once. Should it fail, no child runs and no pipe is left open. A
  // program path, argument, variable name or value or working folder holding a NUL character,
  // which no child could receive whole, is refused with code 87 before anything starts.
  [[nodiscard]] static SysResult<ChildProcess> spawn(const std::filesystem::path& program,
                                                     const std::vector<std::string>& arguments,
                                                     const SpawnOptions& options = {});

  std::uint32_t id() const { return id_; }

  // The parent's ends of the piped streams; a stream that is not piped has a closed end.
  PipeEnd& standard_input() { return input_; }
  PipeEnd& standard_output() { return output_; }
  PipeEnd& standard_error() { return error_; }

  // Writes `input` into the piped input and closes it, reads the piped outputs to their ends at
  // the same time (so that a child filling one pipe while the other is read never stalls), then
  // waits. Streams that are not piped contribute nothing; `input` is dropped when the input is
  // not piped. Every pipe end is closed afterwards, also on failure.
  [[nodiscard]] SysResult<ChildOutcome> communicate(std::string_view input = {});

  // Waits for the child to end and gives its exit code (a child ended by a signal counts as
  // -(signal number)); later calls give the same code again.
  [[nodiscard]] SysResult<std::int32_t> wait();

  // Ends the child at once, giving it no chance to clean up (SIGKILL; TerminateProcess with exit
  // code 1 on Windows). A child that has already ended is success. Wait for it afterwards.
  [[nodiscard]] SysStatus kill();

 private:
  // The system's half of spawn, given a request already checked.
  static SysResult<ChildProcess> start(const std::filesystem::path& program,
                                       const std::vector<std::string>& arguments,
                                       const SpawnOptions& options);

#ifdef _WIN32
  void* process_ = nullptr;
#else
  int pid_ = -1;
#endif
  std::uint32_t id_ = 0;
  std::optional<std::int32_t> exit_code_;
  PipeEnd input_;
  PipeEnd output_;
  PipeEnd error_;
};

}  // namespace zintrel::platform
