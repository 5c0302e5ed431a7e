/*
 * Puts wrappers with C linkage around the C library's sync, lock, write and open calls, and
 * records a stack trace when the watched thread makes one that counts. A wrapper looks up the next
 * definition once, asks whether the calling thread is watched and whether this call matters,
 * reports it if so, and then forwards it either way. The wrappers share a thread id, a per-thread
 * re-entry flag and a capped list under a mutex, which the test side drains. Reports are made
 * before forwarding, so errno after a failed call is the one the real function set.
 */
#include "support/GuiThreadFileWatch.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace sorvik::testing::guiThreadFileWatch {
namespace {

// 0 means that no thread is watched, as no thread has the id 0.
std::atomic<pid_t> watchedThread{0};
// Set while a report is made, so that what making it calls is not watched.
thread_local bool reporting = false;
std::mutex reportsLock;
std::vector<std::string> recorded;
// Once this many reports are held, later ones are dropped until takeReports() empties the list.
constexpr size_t maximumReports = 20;

bool watching() {
  const pid_t thread = watchedThread.load(std::memory_order_relaxed);
  // The id is asked for last, so while nothing is watched a wrapper costs little more than one
  // atomic load.
  return thread != 0 && !reporting && thread == ::gettid();
}

bool isRegularFile(int descriptor) {
  struct stat status {};
  return ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

std::string pathOf(int descriptor) {
  std::array<char, 4096> target{};
  const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
  const ssize_t length = ::readlink(link.c_str(), target.data(), target.size() - 1);
  // readlink adds no terminating zero, so the string is built from the returned length; a failed
  // lookup gives a text such as "fd 7".
  return length > 0 ? std::string(target.data(), static_cast<size_t>(length)) : "fd " + std::to_string(descriptor);
}

void report(const char* call, const std::string& what) {
  reporting = true;
  std::array<void*, 40> frames{};
  const int count = ::backtrace(frames.data(), static_cast<int>(frames.size()));
  char** names = ::backtrace_symbols(frames.data(), count);
  std::string text = std::string(call) + " " + what + " on the GUI thread\n";
  // Frame 0 is this function itself, so the printed stack starts at its caller.
  for (int index = 1; index < count; ++index) {
    text += "    ";
    text += names != nullptr ? names[index] : "?";
    text += "\n";
  }
  // backtrace_symbols returns one allocated block holding the array and its strings, so a single
  // free releases it all; freeing null does nothing.
  std::free(names);
  {
    const std::lock_guard lock(reportsLock);
    if (recorded.size() < maximumReports) {
      recorded.push_back(std::move(text));
    }
  }
  reporting = false;
}

template <typename Function>
Function next(const char* name) {
  // The cast is unchecked: the caller must name the exact signature of the function it asks for.
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

bool createsOrTruncates(int flags) {
  // O_RDONLY is 0 and cannot be tested as a bit, hence the mask. O_WRONLY | O_CREAT counts; O_RDWR
  // alone, or O_RDONLY | O_CREAT, does not.
  return (flags & O_ACCMODE) != O_RDONLY && (flags & (O_CREAT | O_TRUNC)) != 0;
}

bool waitsForALock(int command) {
  return command == F_SETLKW
#ifdef F_OFD_SETLKW
         || command == F_OFD_SETLKW
#endif
      ;
}

}  // namespace

void watchThisThread() {
  // The first backtrace loads its unwinder: done here, not in a report.
  std::array<void*, 2> frames{};
  (void)::backtrace(frames.data(), static_cast<int>(frames.size()));
  // Replaces the thread watched before, if there was one.
  watchedThread.store(::gettid());
}

// Reports already recorded stay until takeReports() is called.
void stop() { watchedThread.store(0); }

std::string takeReports() {
  const std::lock_guard lock(reportsLock);
  std::string text;
  for (const std::string& one : recorded) {
    text += one;
  }
  // Emptying the list also makes room for new reports under the cap.
  recorded.clear();
  return text;
}

}  // namespace sorvik::testing::guiThreadFileWatch

namespace watch = sorvik::testing::guiThreadFileWatch;

extern "C" {

int fsync(int descriptor) {
  static const auto real = watch::next<int (*)(int)>("fsync");
  if (watch::watching()) {
    watch::report("fsync", watch::pathOf(descriptor));
  }
  return real(descriptor);
}

int fdatasync(int descriptor) {
  static const auto real = watch::next<int (*)(int)>("fdatasync");
  if (watch::watching()) {
    watch::report("fdatasync", watch::pathOf(descriptor));
  }
  return real(descriptor);
}

int flock(int descriptor, int operation) noexcept {
  static const auto real = watch::next<int (*)(int, int)>("flock");
  // Releasing a lock is let through, while a request with LOCK_NB is still reported.
  if (watch::watching() && (operation & LOCK_UN) == 0) {
    watch::report("flock", watch::pathOf(descriptor));
  }
  return real(descriptor, operation);
}

// fcntl's third argument is an integer or a pointer: passed on as a pointer-
// sized value, as the C library reads it.
int fcntl(int descriptor, int command, ...) {
  static const auto real = watch::next<int (*)(int, int, ...)>("fcntl");
  va_list arguments;
  va_start(arguments, command);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  if (watch::watching() && watch::waitsForALock(command)) {
    watch::report("fcntl lock", watch::pathOf(descriptor));
  }
  return real(descriptor, command, argument);
}

// Programs built for 64-bit file offsets can bind to this name instead of fcntl, so it needs the
// same check.
int fcntl64(int descriptor, int command, ...) {
  static const auto real = watch::next<int (*)(int, int, ...)>("fcntl64");
  va_list arguments;
  va_start(arguments, command);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  if (watch::watching() && watch::waitsForALock(command)) {
    watch::report("fcntl lock", watch::pathOf(descriptor));
  }
  return real(descriptor, command, argument);
}

ssize_t write(int descriptor, const void* buffer, size_t count) {
  static const auto real = watch::next<ssize_t (*)(int, const void*, size_t)>("write");
  // Pipes, sockets and terminals go unreported; the fstat is made only on the watched thread.
  if (watch::watching() && watch::isRegularFile(descriptor)) {
    watch::report("write", watch::pathOf(descriptor));
  }
  return real(descriptor, buffer, count);
}

ssize_t pwrite(int descriptor, const void* buffer, size_t count, off_t offset) {
  static const auto real = watch::next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  if (watch::watching() && watch::isRegularFile(descriptor)) {
    watch::report("pwrite", watch::pathOf(descriptor));
  }
  return real(descriptor, buffer, count, offset);
}

int open(const char* path, int flags, ...) {
  static const auto real = watch::next<int (*)(const char*, int, ...)>("open");
  mode_t mode = 0;
  // The mode argument is read only when the flags call for one; otherwise 0 is passed on.
  if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  if (watch::watching() && watch::createsOrTruncates(flags)) {
    // No descriptor exists yet, so the path is reported as the caller gave it.
    watch::report("open", path);
  }
  return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  static const auto real = watch::next<int (*)(const char*, int, ...)>("open64");
  mode_t mode = 0;
  if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  if (watch::watching() && watch::createsOrTruncates(flags)) {
    // Reported as "open", so both names read alike in the test's output.
    watch::report("open", path);
  }
  return real(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
  static const auto real = watch::next<int (*)(int, const char*, int, ...)>("openat");
  mode_t mode = 0;
  if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  if (watch::watching() && watch::createsOrTruncates(flags)) {
    // A relative path is reported without the folder it is resolved against.
    watch::report("openat", path);
  }
  return real(folder, path, flags, mode);
}

}  // extern "C"
