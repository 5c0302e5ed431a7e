/*
 * Reads regular files while leaving their access times alone where the system permits it, so that
 * inspecting a file does not count as using it. Both readers go through the same open step and
 * report failure as an empty optional.
 */
#include "SorvikCore/Uninstaller/QuietFileReader.h"

#include "VornKit/Utilities/UniqueDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace sorvik::QuietFileReader {
namespace {

ssize_t readOnce(int descriptor, char* into, size_t count) {
  ssize_t read = 0;
  do {
    read = ::read(descriptor, into, count);
  } while (read < 0 && errno == EINTR);
  return read;
}

}  // namespace

vorn::UniqueDescriptor open(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting on a named pipe without a writer; the type check below
  // then rejects it.
  constexpr int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
  int descriptor = ::open(path.c_str(), flags | O_NOATIME);
  // Linux refuses O_NOATIME with EPERM to a caller who neither owns the file nor is privileged, so
  // the open is repeated without it.
  if (descriptor < 0 && errno == EPERM) {
    descriptor = ::open(path.c_str(), flags);
  }
  vorn::UniqueDescriptor file(descriptor);
  struct stat info {};
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return vorn::UniqueDescriptor();
  }
  return file;
}

std::optional<std::string> readHead(const std::string& path, size_t count) {
  const vorn::UniqueDescriptor file = open(path);
  if (file.get() < 0 || count == 0) {
    return std::nullopt;
  }
  std::string bytes(count, '\0');
  const ssize_t read = readOnce(file.get(), bytes.data(), count);
  // An empty file gives nothing here, whereas readSmallFile returns an empty string for it.
  if (read <= 0) {
    return std::nullopt;
  }
  bytes.resize(static_cast<size_t>(read));
  return bytes;
}

std::optional<std::string> readSmallFile(const std::string& path, size_t maximumBytes) {
  const vorn::UniqueDescriptor file = open(path);
  if (file.get() < 0) {
    return std::nullopt;
  }
  std::string bytes;
  char chunk[16384];
  while (true) {
    const ssize_t read = readOnce(file.get(), chunk, sizeof chunk);
    if (read < 0) {
      return std::nullopt;
    }
    if (read == 0) {
      return bytes;
    }
    // Checked before appending: a file of exactly `maximumBytes` is returned whole, and one byte
    // more gives nothing rather than a cut text.
    if (bytes.size() + static_cast<size_t>(read) > maximumBytes) {
      return std::nullopt;
    }
    bytes.append(chunk, static_cast<size_t>(read));
  }
}

}  // namespace sorvik::QuietFileReader
