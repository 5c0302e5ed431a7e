#pragma once
// Runs one piece of work in several processes, or several threads, that all
// start together, for tests of changes made to the same file at the same
// time. Each writer gets its number (0, 1, ...) and reports success. And a
// process that keeps removing a name meanwhile.

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <latch>
#include <ostream>
#include <thread>
#include <vector>

namespace sorvik::testing {

// Forks `writers` children that wait until all of them exist, then run
// `write`. Returns how many failed (returned false, exited otherwise or were
// killed).
inline int runInConcurrentProcesses(int writers, const std::function<bool(int writer)>& write) {
  int gate[2];
  if (::pipe(gate) != 0) {
    return writers;
  }
  std::vector<pid_t> children;
  for (int writer = 0; writer < writers; ++writer) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(gate[1]);
      char byte = 0;
      ssize_t count = 0;
      while ((count = ::read(gate[0], &byte, 1)) < 0 && errno == EINTR) {
      }
      // End of file once the parent has closed its end: every writer exists.
      ::_exit(count == 0 && write(writer) ? 0 : 1);
    }
    if (child > 0) {
      children.push_back(child);
    }
  }
  ::close(gate[0]);
  ::close(gate[1]);
  int failed = writers - static_cast<int>(children.size());
  for (const pid_t child : children) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    failed += WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
  }
  return failed;
}

// The same with threads of this process.
inline int runInConcurrentThreads(int writers, const std::function<bool(int writer)>& write) {
  std::latch start(writers);
  std::vector<char> succeeded(static_cast<size_t>(writers), 0);
  std::vector<std::thread> threads;
  for (int writer = 0; writer < writers; ++writer) {
    threads.emplace_back([&, writer] {
      start.arrive_and_wait();
      succeeded[static_cast<size_t>(writer)] = write(writer) ? 1 : 0;
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  int failed = 0;
  for (const char success : succeeded) {
    failed += success ? 0 : 1;
  }
  return failed;
}

// Both ways, for parameterised tests: processes are the real case (two
// copies of the application), threads with a store value each the other.
struct WriterKind {
  const char* name;
  int (*run)(int writers, const std::function<bool(int writer)>& write);

  friend void PrintTo(const WriterKind& kind, std::ostream* stream) { *stream << kind.name; }
};

inline std::vector<WriterKind> writerKinds() {
  return {{"Processes", runInConcurrentProcesses}, {"Threads", runInConcurrentThreads}};
}

// A process that keeps removing one name until destroyed: a cleaner, or a
// user, deleting what lies beside a file while changes run. It removes the
// name every few tens of microseconds, many times within each change of a
// file (milliseconds in the tests), and sleeps between removals rather than
// spinning a core away from the writers and from the tests beside them.
class RemovingProcess {
 public:
  explicit RemovingProcess(const std::filesystem::path& victim) : child_(::fork()) {
    if (child_ == 0) {
      const struct timespec pause {0, 20'000};
      for (;;) {
        ::unlink(victim.c_str());
        ::nanosleep(&pause, nullptr);
      }
    }
  }
  RemovingProcess(const RemovingProcess&) = delete;
  RemovingProcess& operator=(const RemovingProcess&) = delete;
  ~RemovingProcess() {
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      int status = 0;
      while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
      }
    }
  }

 private:
  pid_t child_;
};

}  // namespace sorvik::testing
