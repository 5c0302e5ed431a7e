#include "VornKit/Platform/ChildProcess.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace vorn {
namespace {

using Clock = std::chrono::steady_clock;

// How long output of an exited program's descendants is still waited for:
// a pause of this length ends the run, and so does the limit, however much
// a left-behind descendant goes on writing.
constexpr std::chrono::milliseconds drainGrace{200};
constexpr std::chrono::milliseconds drainLimit{2000};

// Through the system calls: glibc 2.36's <sys/pidfd.h> declares its wrappers
// without C linkage.
int openPidfd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

int sendSignal(int pidfd, int signal) {
  return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

void closeDescriptor(int& descriptor) {
  if (descriptor >= 0) {
    ::close(descriptor);
    descriptor = -1;
  }
}

// Whether a process other than the leader (and other than a zombie) is still
// in the group. kill(-group, 0) cannot tell: the unreaped leader counts.
bool groupHasOtherMembers(pid_t group) {
  DIR* processes = ::opendir("/proc");
  if (processes == nullptr) {
    return true;  // cannot know: let the grace run out
  }
  bool found = false;
  std::array<char, 512> record{};
  while (const dirent* entry = ::readdir(processes)) {
    pid_t pid = 0;
    const char* const end = entry->d_name + std::strlen(entry->d_name);
    if (std::from_chars(entry->d_name, end, pid).ptr != end || pid <= 0 || pid == group) {
      continue;
    }
    const std::string path = "/proc/" + std::string(entry->d_name) + "/stat";
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
      continue;
    }
    const ssize_t count = ::read(descriptor, record.data(), record.size() - 1);
    ::close(descriptor);
    if (count <= 0) {
      continue;
    }
    record[static_cast<size_t>(count)] = '\0';
    // "pid (command) state ppid pgrp ...": the command may hold anything.
    const std::string_view text(record.data(), static_cast<size_t>(count));
    const size_t close = text.rfind(')');
    if (close == std::string_view::npos || close + 2 >= text.size() || text[close + 2] == 'Z') {
      continue;
    }
    char* cursor = nullptr;
    const char* const fields = record.data() + close + 3;  // after the state
    std::strtol(fields, &cursor, 10);                     // ppid
    if (std::strtol(cursor, nullptr, 10) == group) {
      found = true;
      break;
    }
  }
  ::closedir(processes);
  return found;
}

int statusCode(int status) {
  if (WIFEXITED(status)) {
    return WEXITSTATUS(status);
  }
  if (WIFSIGNALED(status)) {
    return 128 + WTERMSIG(status);
  }
  return status;
}

// Spawn attributes shared by every launch: a session (and so a process
// group) of its own, no blocked signals and default dispositions, whatever
// the caller's threads had set up. Without a terminal of its own, a tool
// that asks on the terminal fails at once instead of being stopped for ever
// in the background of the caller's.
class SpawnAttributes {
 public:
  SpawnAttributes() {
    ::posix_spawnattr_init(&attributes_);
    sigset_t empty;
    sigemptyset(&empty);
    sigset_t defaults;
    sigfillset(&defaults);
    sigdelset(&defaults, SIGKILL);
    sigdelset(&defaults, SIGSTOP);
    ::posix_spawnattr_setsigmask(&attributes_, &empty);
    ::posix_spawnattr_setsigdefault(&attributes_, &defaults);
    ::posix_spawnattr_setflags(&attributes_,
                               POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

class FileActions {
 public:
  FileActions() { ::posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// A relative program path names a program in the caller's current folder,
// never one in the folder the program is started in.
std::string programPath(const std::filesystem::path& executable) {
  std::error_code error;
  const std::filesystem::path absolute =
      executable.is_relative() ? std::filesystem::absolute(executable, error) : executable;
  return error ? executable.string() : absolute.string();
}

std::vector<char*> argumentVector(const std::string& executable, std::vector<std::string>& arguments,
                                  std::string& storage) {
  storage = executable;
  std::vector<char*> vector;
  vector.push_back(storage.data());
  for (auto& argument : arguments) {
    vector.push_back(argument.data());
  }
  vector.push_back(nullptr);
  return vector;
}

}  // namespace

ChildProcess::ChildProcess(ChildProcessOptions options) : options_(std::move(options)) {}

ChildProcess::~ChildProcess() {
  std::unique_lock lock(mutex_);
  if (launched_ && !reaped_) {
    signalGroupLocked(SIGKILL);
    lock.unlock();
    reap();
    lock.lock();
  }
  closeDescriptor(pidfd_);
  closeDescriptor(outputRead_);
  closeDescriptor(errorRead_);
  closeDescriptor(wakeup_);
}

bool ChildProcess::launch() {
  std::array<int, 2> output{-1, -1};
  std::array<int, 2> error{-1, -1};
  const auto fail = [&](int code, const char* what) {
    for (int* descriptor : {&output[0], &output[1], &error[0], &error[1]}) {
      closeDescriptor(*descriptor);
    }
    throw std::system_error(code, std::generic_category(),
                            std::string(what) + " " + options_.executable.string());
  };
  if (::pipe2(output.data(), O_CLOEXEC) != 0 || ::pipe2(error.data(), O_CLOEXEC) != 0) {
    fail(errno, "cannot create pipes for");
  }

  FileActions actions;
  const std::string input =
      options_.standardInput ? options_.standardInput->string() : std::string("/dev/null");
  ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, input.c_str(), O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(actions.get(), output[1], STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(actions.get(), error[1], STDERR_FILENO);
  // Descriptors that some library opened without close-on-exec stay behind.
  ::posix_spawn_file_actions_addclosefrom_np(actions.get(), 3);
  const std::string folder = options_.workingDirectory ? options_.workingDirectory->string() : "";
  if (options_.workingDirectory) {
    ::posix_spawn_file_actions_addchdir_np(actions.get(), folder.c_str());
  }

  std::string executable;
  auto argv = argumentVector(programPath(options_.executable), options_.arguments, executable);
  std::vector<char*> environment;
  if (options_.environment) {
    for (auto& entry : *options_.environment) {
      environment.push_back(entry.data());
    }
    environment.push_back(nullptr);
  }

  SpawnAttributes attributes;
  std::lock_guard lock(mutex_);
  if (terminationRequested_) {
    for (int* descriptor : {&output[0], &output[1], &error[0], &error[1]}) {
      closeDescriptor(*descriptor);
    }
    return false;
  }
  pid_t pid = -1;
  const int result = ::posix_spawn(&pid, executable.c_str(), actions.get(), attributes.get(),
                                   argv.data(), options_.environment ? environment.data() : environ);
  if (result != 0) {
    fail(result, "cannot start");
  }
  closeDescriptor(output[1]);
  closeDescriptor(error[1]);
  ::fcntl(output[0], F_SETFL, O_NONBLOCK);
  ::fcntl(error[0], F_SETFL, O_NONBLOCK);
  pid_ = pid;
  outputRead_ = output[0];
  errorRead_ = error[0];
  pidfd_ = openPidfd(pid);  // -1 on kernels without pidfds: then polled
  wakeup_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  launched_ = true;
  return true;
}

void ChildProcess::signalGroupLocked(int signal) {
  if (!launched_ || reaped_) {
    return;
  }
  // The unreaped leader keeps both its pid and its group id from being
  // reused, so both signals reach our processes only.
  if (pidfd_ >= 0) {
    sendSignal(pidfd_, signal);
  } else {
    ::kill(pid_, signal);
  }
  ::kill(-pid_, signal);
}

void ChildProcess::requestTermination() {
  std::lock_guard lock(mutex_);
  const bool first = !terminationRequested_;
  terminationRequested_ = true;
  signalGroupLocked(SIGTERM);
  if (first && wakeup_ >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeup_, &one, sizeof one);
  }
}

bool ChildProcess::isRunning() const {
  std::lock_guard lock(mutex_);
  return launched_ && !reaped_;
}

bool ChildProcess::terminationRequested() const {
  std::lock_guard lock(mutex_);
  return terminationRequested_;
}

std::optional<pid_t> ChildProcess::processId() const {
  std::lock_guard lock(mutex_);
  return launched_ ? std::optional<pid_t>(pid_) : std::nullopt;
}

bool ChildProcess::hasExited() const {
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) < 0) {
    if (errno != EINTR) {
      return true;  // nothing left to wait for (SIGCHLD ignored by the caller)
    }
  }
  return info.si_pid == pid_;
}

int ChildProcess::reap() {
  // Waits without reaping, then reaps under the lock: a termination request
  // never signals a process id, or a group id, that was given up meanwhile.
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  std::lock_guard lock(mutex_);
  int status = 0;
  int waited = -1;
  while ((waited = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  // A caller that ignores SIGCHLD has its children reaped by the kernel:
  // the status is lost, which is never to be read as success.
  return waited == pid_ ? statusCode(status) : -1;
}

int ChildProcess::runToExit(const BlockHandler& onBlock) {
  if (!processId()) {
    return -1;
  }
  std::optional<int> exitStatus;
  // After a termination request the leader is left unreaped once it has
  // exited, until the rest of its group is gone or killed: the zombie keeps
  // the group id from being reused, so the SIGKILL reaches our processes only.
  bool leaderExited = false;
  std::optional<Clock::time_point> killAt;
  bool killed = false;
  std::chrono::milliseconds groupCheckInterval{5};
  Clock::time_point nextGroupCheck;
  Clock::time_point exitedAt;
  Clock::time_point lastOutput = Clock::now();
  std::array<char, 65536> buffer{};

  const auto drain = [&](int& descriptor, Stream stream) {
    while (descriptor >= 0) {
      const ssize_t count = ::read(descriptor, buffer.data(), buffer.size());
      if (count > 0) {
        lastOutput = Clock::now();
        onBlock(stream, std::string_view(buffer.data(), static_cast<size_t>(count)));
        continue;
      }
      if (count < 0 && errno == EINTR) {
        continue;
      }
      if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return;
      }
      closeDescriptor(descriptor);  // end of file or a broken pipe
    }
  };
  const auto killGroup = [&] {
    std::lock_guard lock(mutex_);
    signalGroupLocked(SIGKILL);
    killAt.reset();
    killed = true;
  };

  while (true) {
    if (exitStatus && outputRead_ < 0 && errorRead_ < 0) {
      break;
    }
    std::array<pollfd, 4> fds{};
    nfds_t count = 0;
    const auto watch = [&](int descriptor) {
      if (descriptor >= 0) {
        fds[count++] = pollfd{descriptor, POLLIN, 0};
      }
    };
    watch(outputRead_);
    watch(errorRead_);
    if (!exitStatus && !leaderExited) {
      watch(pidfd_);
      watch(wakeup_);
    }

    const auto now = Clock::now();
    int timeout = -1;
    const auto until = [&](Clock::time_point moment) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(moment - now).count();
      const int milliseconds = static_cast<int>(std::max<int64_t>(0, left));
      timeout = timeout < 0 ? milliseconds : std::min(timeout, milliseconds);
    };
    if (exitStatus) {
      until(std::min(lastOutput + drainGrace, exitedAt + drainLimit));
    } else {
      if (killAt) {
        until(*killAt);
      }
      if (leaderExited) {
        until(nextGroupCheck);
      } else if (pidfd_ < 0) {
        until(now + std::chrono::milliseconds(50));
      }
    }

    const int ready = ::poll(fds.data(), count, timeout);
    if (ready < 0 && errno != EINTR) {
      break;
    }
    drain(outputRead_, Stream::standardOutput);
    drain(errorRead_, Stream::standardError);
    if (wakeup_ >= 0) {
      uint64_t requests = 0;
      [[maybe_unused]] const auto read = ::read(wakeup_, &requests, sizeof requests);
    }

    if (!exitStatus) {
      if (!killAt && !killed && terminationRequested()) {
        killAt = Clock::now() + terminationGrace;
      }
      if (!leaderExited && hasExited()) {
        leaderExited = true;
        nextGroupCheck = Clock::now();
      }
      if (killAt && Clock::now() >= *killAt) {
        killGroup();
      }
      if (leaderExited) {
        if (killed || !terminationRequested()) {
          exitStatus = reap();
        } else if (Clock::now() >= nextGroupCheck) {
          if (groupHasOtherMembers(pid_)) {
            nextGroupCheck = Clock::now() + groupCheckInterval;
            groupCheckInterval = std::min(groupCheckInterval * 2, std::chrono::milliseconds(250));
          } else {
            exitStatus = reap();
          }
        }
      }
      if (exitStatus) {
        lastOutput = exitedAt = Clock::now();
      }
    } else if (Clock::now() - lastOutput >= drainGrace || Clock::now() - exitedAt >= drainLimit) {
      break;
    }
  }
  closeDescriptor(outputRead_);
  closeDescriptor(errorRead_);
  return exitStatus.value_or(-1);
}

namespace {

// Reaps the programs launched detached: one thread for the process, made
// once and kept, so that a launch (a click on the window's thread) starts
// no thread. It waits on each program's pidfd, so a program that runs long
// holds up the reaping of none of the others.
class DetachedReaper {
 public:
  static DetachedReaper& shared() {
    // Never destroyed: its thread waits until the process ends.
    static DetachedReaper* const made = new DetachedReaper();
    return *made;
  }

  void reap(pid_t pid) {
    {
      const std::lock_guard lock(lock_);
      asked_.push_back(pid);
    }
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeup_, &one, sizeof one);
  }

 private:
  DetachedReaper() : wakeup_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    std::thread reaper([this] { run(); });
    (void)::pthread_setname_np(reaper.native_handle(), "Child reaper");
    reaper.detach();
  }

  struct Child {
    pid_t pid;
    int pidfd;  // -1 without pidfds: then waited for at once
  };

  void run() {
    std::vector<Child> children;
    for (;;) {
      std::vector<pollfd> watched{{wakeup_, POLLIN, 0}};
      for (const Child& child : children) {
        watched.push_back({child.pidfd, POLLIN, 0});
      }
      if (::poll(watched.data(), watched.size(), -1) < 0) {
        continue;  // EINTR
      }
      for (size_t index = children.size(); index-- > 0;) {
        if ((watched[index + 1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
          waitFor(children[index].pid);
          ::close(children[index].pidfd);
          children.erase(children.begin() + static_cast<std::ptrdiff_t>(index));
        }
      }
      if ((watched[0].revents & POLLIN) != 0) {
        uint64_t count = 0;
        [[maybe_unused]] const auto read = ::read(wakeup_, &count, sizeof count);
        std::vector<pid_t> asked;
        {
          const std::lock_guard lock(lock_);
          asked.swap(asked_);
        }
        for (const pid_t pid : asked) {
          const int pidfd = openPidfd(pid);
          if (pidfd < 0) {
            waitFor(pid);
          } else {
            children.push_back({pid, pidfd});
          }
        }
      }
    }
  }

  static void waitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }

  const int wakeup_;
  std::mutex lock_;
  std::vector<pid_t> asked_;
};

}  // namespace

void ChildProcess::startDetachedReaper() { (void)DetachedReaper::shared(); }

bool ChildProcess::launchDetached(const std::filesystem::path& executable,
                                  const std::vector<std::string>& arguments) {
  FileActions actions;
  ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addclosefrom_np(actions.get(), 3);
  std::vector<std::string> copied = arguments;
  std::string storage;
  auto argv = argumentVector(programPath(executable), copied, storage);
  SpawnAttributes attributes;
  pid_t pid = -1;
  if (::posix_spawn(&pid, storage.c_str(), actions.get(), attributes.get(), argv.data(), environ) !=
      0) {
    return false;
  }
  DetachedReaper::shared().reap(pid);
  return true;
}

}  // namespace vorn
