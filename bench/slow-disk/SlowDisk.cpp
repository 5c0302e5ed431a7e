// A slow disk for the benchmarks (bench/app-journey.sh --slow-disk), loaded
// into the measured program with LD_PRELOAD: every fsync, fdatasync and
// flock of a file under $SORVIK_SLOW_DISK_ROOT, and every open of one,
// takes $SORVIK_SLOW_DISK_MS (default 100) milliseconds longer, as on a home
// over a network file system or a disk busy with another program's writes.
// The delay comes before the call, which then runs as it would. Part of the
// benchmark only: never linked into the application.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

const char* root() {
  static const char* const value = std::getenv("SORVIK_SLOW_DISK_ROOT");
  return value != nullptr && value[0] == '/' ? value : nullptr;
}

long delayMilliseconds() {
  static const long value = [] {
    const char* text = std::getenv("SORVIK_SLOW_DISK_MS");
    const long parsed = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return parsed > 0 ? parsed : 100L;
  }();
  return value;
}

bool isUnderRoot(const char* path) {
  const char* folder = root();
  if (folder == nullptr || path == nullptr) {
    return false;
  }
  const size_t length = std::strlen(folder);
  return std::strncmp(path, folder, length) == 0 && (path[length] == '/' || path[length] == '\0');
}

bool descriptorIsUnderRoot(int descriptor) {
  if (root() == nullptr) {
    return false;
  }
  std::array<char, 64> link{};
  std::snprintf(link.data(), link.size(), "/proc/self/fd/%d", descriptor);
  std::array<char, 4096> target{};
  const ssize_t length = ::readlink(link.data(), target.data(), target.size() - 1);
  return length > 0 && isUnderRoot(target.data());
}

// A relative path is taken from the working folder or the folder opened.
bool openedPathIsUnderRoot(int folder, const char* path) {
  if (path != nullptr && path[0] == '/') {
    return isUnderRoot(path);
  }
  if (folder == AT_FDCWD) {
    std::array<char, 4096> working{};
    return ::getcwd(working.data(), working.size()) != nullptr && isUnderRoot(working.data());
  }
  return descriptorIsUnderRoot(folder);
}

void wait() {
  const long milliseconds = delayMilliseconds();
  timespec duration{milliseconds / 1000, (milliseconds % 1000) * 1'000'000};
  while (::nanosleep(&duration, &duration) != 0) {
  }
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

mode_t modeOf(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" {

int fsync(int descriptor) {
  static const auto real = next<int (*)(int)>("fsync");
  if (descriptorIsUnderRoot(descriptor)) {
    wait();
  }
  return real(descriptor);
}

int fdatasync(int descriptor) {
  static const auto real = next<int (*)(int)>("fdatasync");
  if (descriptorIsUnderRoot(descriptor)) {
    wait();
  }
  return real(descriptor);
}

int flock(int descriptor, int operation) noexcept {
  static const auto real = next<int (*)(int, int)>("flock");
  if ((operation & LOCK_UN) == 0 && descriptorIsUnderRoot(descriptor)) {
    wait();
  }
  return real(descriptor, operation);
}

int open(const char* path, int flags, ...) {
  static const auto real = next<int (*)(const char*, int, ...)>("open");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  if (openedPathIsUnderRoot(AT_FDCWD, path)) {
    wait();
  }
  return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  static const auto real = next<int (*)(const char*, int, ...)>("open64");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  if (openedPathIsUnderRoot(AT_FDCWD, path)) {
    wait();
  }
  return real(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
  static const auto real = next<int (*)(int, const char*, int, ...)>("openat");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  if (openedPathIsUnderRoot(folder, path)) {
    wait();
  }
  return real(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
  static const auto real = next<int (*)(int, const char*, int, ...)>("openat64");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  if (openedPathIsUnderRoot(folder, path)) {
    wait();
  }
  return real(folder, path, flags, mode);
}

}  // extern "C"
