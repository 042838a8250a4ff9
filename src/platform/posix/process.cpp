// Processes on POSIX. is_process_elevated and the child_exit_code hook are left to the half of
// the Linux build that plays Windows, which decides them (the seam table in CMakeLists.txt).
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/error_messages.h"
#include "platform/posix/child_exit_code.h"
#include "platform/posix/errno_error.h"

extern char** environ;

namespace zintrel::platform {
namespace fs = std::filesystem;
namespace {

constexpr std::uint32_t kInvalidHandle = 6;
constexpr std::uint32_t kInvalidParameter = 87;
constexpr std::uint32_t kBrokenPipe = 109;

class ScopedFd {
 public:
  ScopedFd() = default;
  explicit ScopedFd(int fd) : fd_(fd) {}
  ~ScopedFd() { reset(); }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  int get() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  ScopedFd read_end;
  ScopedFd write_end;
};

// Close-on-exec on both ends, so that a child started meanwhile by another thread keeps none of
// them open; posix_spawn's dup2 hands the child its own ends without the flag.
SysStatus make_pipe(Pipe& pipe) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return Fail(errno_error(errno));
  pipe.read_end.reset(fds[0]);
  pipe.write_end.reset(fds[1]);
  return {};
}

// Keeps a child that stops reading its input from killing us with SIGPIPE: the signal is blocked
// on this thread while writing and one raised meanwhile is taken off before unblocking.
class SigpipeBlock {
 public:
  SigpipeBlock() {
    sigemptyset(&sigpipe_);
    sigaddset(&sigpipe_, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &sigpipe_, &previous_);
  }
  ~SigpipeBlock() {
    if (raised_ && !was_pending_) {
      const timespec no_wait{};
      while (sigtimedwait(&sigpipe_, nullptr, &no_wait) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;
  void note_raised() { raised_ = true; }

 private:
  sigset_t sigpipe_;
  sigset_t previous_;
  bool was_pending_ = false;
  bool raised_ = false;
};

std::string_view entry_name(std::string_view entry) { return entry.substr(0, entry.find('=')); }

SysResult<std::vector<std::string>> child_environment(const SpawnOptions& options) {
  std::vector<std::string> entries;
  if (!options.clear_environment) {
    for (char** entry = environ; *entry != nullptr; ++entry) entries.emplace_back(*entry);
  }
  for (const auto& [name, value] : options.environment) {
    if (name.empty() || name.find('=') != std::string::npos) {
      return Fail(windows_error(kInvalidParameter));
    }
    std::erase_if(entries, [&](const std::string& e) { return entry_name(e) == name; });
    if (value) entries.push_back(name + "=" + *value);
  }
  return entries;
}

std::vector<char*> null_terminated(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

class SpawnActions {
 public:
  SpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
 public:
  SpawnAttributes() { posix_spawnattr_init(&attributes_); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

// The child starts with no blocked signals and SIGPIPE at its default, whatever this thread
// and process chose for themselves.
int set_clean_signals(posix_spawnattr_t* attributes) {
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  if (int rc = posix_spawnattr_setsigmask(attributes, &none)) return rc;
  if (int rc = posix_spawnattr_setsigdefault(attributes, &defaults)) return rc;
  return posix_spawnattr_setflags(attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

// The two ends of one piped stream: the parent's, kept, and the child's, closed once the child
// holds its copy.
struct StreamEnds {
  ScopedFd parent;
  ScopedFd child;
};

// Connects standard stream `fd` of the child as `choice` asks.
SysStatus connect_stream(posix_spawn_file_actions_t* actions, int fd, ChildStream choice,
                         StreamEnds& ends) {
  const bool child_reads = fd == STDIN_FILENO;
  if (choice == ChildStream::inherited && ::fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
    choice = ChildStream::empty;  // nothing to inherit
  }
  int rc = 0;
  switch (choice) {
    case ChildStream::inherited: break;
    case ChildStream::empty:
      rc = posix_spawn_file_actions_addopen(actions, fd, "/dev/null",
                                            child_reads ? O_RDONLY : O_WRONLY, 0);
      break;
    case ChildStream::piped: {
      Pipe pipe;
      if (auto made = make_pipe(pipe); !made.ok()) return made;
      ends.child.reset((child_reads ? pipe.read_end : pipe.write_end).release());
      ends.parent.reset((child_reads ? pipe.write_end : pipe.read_end).release());
      rc = posix_spawn_file_actions_adddup2(actions, ends.child.get(), fd);
      break;
    }
  }
  if (rc != 0) return Fail(errno_error(rc));
  return {};
}

SysResult<std::int32_t> wait_for_exit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return Fail(errno_error(errno));
  }
  // A child may have a Windows exit code wider than the status keeps: the hook knows.
  if (WIFEXITED(status)) return child_exit_code(pid, WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return -static_cast<std::int32_t>(WTERMSIG(status));
  return static_cast<std::int32_t>(status);
}

}  // namespace

SysResult<fs::path> current_executable_path() {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return Fail(errno_error(errno));
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      return fs::path(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::uint32_t current_process_id() { return static_cast<std::uint32_t>(::getpid()); }

void exit_process_now(int code) { ::_exit(code); }

PipeEnd::PipeEnd(PipeEnd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

PipeEnd& PipeEnd::operator=(PipeEnd&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

PipeEnd::~PipeEnd() { close(); }

bool PipeEnd::is_open() const { return fd_ >= 0; }

void PipeEnd::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

SysResult<std::size_t> PipeEnd::read(char* buffer, std::size_t capacity) {
  if (fd_ < 0) return Fail(windows_error(kInvalidHandle));
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, capacity);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return Fail(errno_error(errno));
  }
}

SysStatus PipeEnd::write_all(std::string_view bytes) {
  if (fd_ < 0) return Fail(windows_error(kInvalidHandle));
  SigpipeBlock sigpipe;
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno != EPIPE) return Fail(errno_error(errno));
      sigpipe.note_raised();
      return Fail(windows_error(kBrokenPipe));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      id_(std::exchange(other.id_, 0)),
      exit_code_(std::exchange(other.exit_code_, std::nullopt)),
      input_(std::move(other.input_)),
      output_(std::move(other.output_)),
      error_(std::move(other.error_)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    ChildProcess previous(std::move(*this));  // lets go of what this held, as the destructor does
    pid_ = std::exchange(other.pid_, -1);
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
  // Reaps a child that has already ended; one still running is left to itself.
  if (pid_ > 0 && !exit_code_) {
    int status = 0;
    ::waitpid(pid_, &status, WNOHANG);
  }
}

SysResult<ChildProcess> ChildProcess::start(const fs::path& program,
                                            const std::vector<std::string>& arguments,
                                            const SpawnOptions& options) {
  // Resolved here: the child changes folder before it starts the program.
  std::error_code ec;
  const fs::path program_path = fs::absolute(program, ec);
  if (ec) return Fail(errno_error(ec.value()));

  auto environment = child_environment(options);
  if (!environment.ok()) return Fail(std::move(environment).error());
  std::vector<std::string> argv_strings;
  argv_strings.reserve(arguments.size() + 1);
  argv_strings.push_back(program_path.string());
  argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv = null_terminated(argv_strings);
  std::vector<char*> envp = null_terminated(*environment);

  SpawnActions actions;
  SpawnAttributes attributes;
  StreamEnds ends[3];
  const ChildStream choices[3] = {options.streams.input, options.streams.output,
                                  options.streams.error};
  for (int fd = 0; fd < 3; ++fd) {
    if (auto connected = connect_stream(actions.get(), fd, choices[fd], ends[fd]);
        !connected.ok()) {
      return Fail(connected.error());
    }
  }
  int rc = 0;
  if (options.working_folder) {
    rc = posix_spawn_file_actions_addchdir_np(actions.get(), options.working_folder->c_str());
  }
  if (rc == 0) rc = set_clean_signals(attributes.get());
  if (rc != 0) return Fail(errno_error(rc));

  pid_t pid = 0;
  rc = ::posix_spawn(&pid, program_path.c_str(), actions.get(), attributes.get(), argv.data(),
                     envp.data());
  if (rc != 0) return Fail(errno_error(rc));

  ChildProcess child;
  child.pid_ = pid;
  child.id_ = static_cast<std::uint32_t>(pid);
  child.input_ = PipeEnd(ends[0].parent.release());
  child.output_ = PipeEnd(ends[1].parent.release());
  child.error_ = PipeEnd(ends[2].parent.release());
  return child;
}

SysResult<ChildOutcome> ChildProcess::communicate(std::string_view input) {
  ChildOutcome outcome;
  // Feeds the input and drains both outputs in one loop, so that a child blocked writing one
  // stream while we write or read another never stalls either side.
  const SysStatus io = [&]() -> SysStatus {
    SigpipeBlock sigpipe;
    if (input.empty()) input_.close();
    if (input_.is_open() && ::fcntl(input_.fd_, F_SETFL, O_NONBLOCK) != 0) {
      return Fail(errno_error(errno));
    }
    char buffer[64 * 1024];
    while (input_.is_open() || output_.is_open() || error_.is_open()) {
      pollfd fds[3];
      PipeEnd* owners[3];
      nfds_t count = 0;
      for (PipeEnd* end : {&input_, &output_, &error_}) {
        if (!end->is_open()) continue;
        owners[count] = end;
        fds[count++] = pollfd{end->fd_, static_cast<short>(end == &input_ ? POLLOUT : POLLIN), 0};
      }
      if (::poll(fds, count, -1) < 0) {
        if (errno == EINTR) continue;
        return Fail(errno_error(errno));
      }
      for (nfds_t i = 0; i < count; ++i) {
        if (fds[i].revents == 0) continue;
        if (owners[i] == &input_) {
          const ssize_t written = ::write(input_.fd_, input.data(), input.size());
          if (written < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            // A child that ends or closes its input before taking all of it is not a failure
            // of ours.
            if (errno == EPIPE) sigpipe.note_raised();
            input_.close();
            continue;
          }
          input.remove_prefix(static_cast<std::size_t>(written));
          if (input.empty()) input_.close();
          continue;
        }
        const ssize_t got = ::read(owners[i]->fd_, buffer, sizeof buffer);
        if (got < 0) {
          if (errno == EINTR || errno == EAGAIN) continue;
          return Fail(errno_error(errno));
        }
        if (got == 0) {
          owners[i]->close();
        } else {
          (owners[i] == &output_ ? outcome.standard_output : outcome.standard_error)
              .append(buffer, static_cast<std::size_t>(got));
        }
      }
    }
    return {};
  }();
  // Closed on every path, so that the child cannot stall on them while we wait.
  input_.close();
  output_.close();
  error_.close();
  auto exit_code = wait();
  if (!io.ok()) return Fail(io.error());
  if (!exit_code.ok()) return Fail(std::move(exit_code).error());
  outcome.exit_code = *exit_code;
  return outcome;
}

SysResult<std::int32_t> ChildProcess::wait() {
  if (exit_code_) return *exit_code_;
  if (pid_ <= 0) return Fail(windows_error(kInvalidHandle));
  auto exit_code = wait_for_exit(pid_);
  if (exit_code.ok()) exit_code_ = *exit_code;
  return exit_code;
}

SysStatus ChildProcess::kill() {
  if (exit_code_) return {};
  if (pid_ <= 0) return Fail(windows_error(kInvalidHandle));
  // Until it is waited for, the child stays a zombie under its pid, so the pid is still ours.
  if (::kill(pid_, SIGKILL) != 0 && errno != ESRCH) return Fail(errno_error(errno));
  return {};
}

}  // namespace zintrel::platform
