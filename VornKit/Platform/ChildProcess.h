#pragma once
// One external program started with posix_spawn: an argument array (never a
// shell; a relative program path is taken from the caller's current folder),
// its own session and process group, standard input from /dev/null (or a given
// file), standard output and error through pipes that `runToExit` drains
// with poll, and a pidfd through which it is signalled, so a signal can never
// reach a recycled process id.
//
// Termination may be requested from any thread at any time: before launch it
// makes launch() start nothing; while running it sends SIGTERM to the whole
// process group (a shell script's children go too) and, when the group is
// still there after a grace period, SIGKILL. Every other member is for the
// one thread that launches and waits.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

struct ChildProcessOptions {
  std::filesystem::path executable;
  // Passed after the executable's own path (argv[0]).
  std::vector<std::string> arguments;
  // Nothing: the caller's current folder.
  std::optional<std::filesystem::path> workingDirectory;
  // "NAME=value" entries; nothing: the caller's environment unchanged.
  std::optional<std::vector<std::string>> environment;
  // Nothing: /dev/null, so a program that reads input sees its end at once.
  std::optional<std::filesystem::path> standardInput;
};

class ChildProcess {
 public:
  enum class Stream { standardOutput, standardError };
  using BlockHandler = std::function<void(Stream stream, std::string_view bytes)>;

  explicit ChildProcess(ChildProcessOptions options);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // A process still running is killed and reaped; descriptors are closed.
  ~ChildProcess();

  // Starts the program. Returns false, starting nothing, when termination
  // was requested before; throws std::system_error when the system refuses
  // (missing file, not executable, missing working folder and the like).
  bool launch();

  // Passes every block of output to `onBlock` as it arrives, until the
  // program has exited and both pipes are at their end (a descendant that
  // keeps a pipe open is given a short grace, then left behind). Returns the
  // exit status, or 128 + the signal number for a program ended by a signal,
  // or -1 when the status cannot be learnt (the caller ignores SIGCHLD).
  // After a termination request it returns only once the rest of the process
  // group is gone too, or was killed when the grace ran out.
  int runToExit(const BlockHandler& onBlock);

  // Any thread: asks the program (and its process group) to terminate.
  void requestTermination();
  // Any thread.
  bool isRunning() const;
  bool terminationRequested() const;

  // The process id once launched (for diagnostics and tests).
  std::optional<pid_t> processId() const;

  // Grace between SIGTERM and SIGKILL.
  static constexpr std::chrono::milliseconds terminationGrace{3000};

  // Starts a program that is not waited for (an opener, a settings panel),
  // with every standard stream on /dev/null; the process's reaper thread
  // reaps it. False when it could not be started.
  static bool launchDetached(const std::filesystem::path& executable,
                             const std::vector<std::string>& arguments);
  // Starts the reaper thread on the calling thread, once: at launch, so that
  // no launch (from the window's thread) starts it.
  static void startDetachedReaper();

 private:
  void signalGroupLocked(int signal);
  // Whether the program has exited, leaving it unreaped.
  bool hasExited() const;
  int reap();

  ChildProcessOptions options_;
  mutable std::mutex mutex_;
  bool launched_ = false;
  bool reaped_ = false;
  bool terminationRequested_ = false;
  pid_t pid_ = -1;
  int pidfd_ = -1;
  int outputRead_ = -1;
  int errorRead_ = -1;
  int wakeup_ = -1;  // eventfd: a termination request wakes the waiting thread
};

}  // namespace vorn
