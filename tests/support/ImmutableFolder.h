#pragma once
// A folder made immutable (chattr +i) for the lifetime of a test: its files
// still read, but nothing can be made, renamed or removed in it. Setting the
// flag needs root (the tests run as root) and a file system that keeps it
// (ext4, tmpfs since Linux 6.0); tests skip with error() where it cannot be
// set. The flag is taken away again when the object dies.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace sorvik::testing {

class ImmutableFolder {
 public:
  explicit ImmutableFolder(const std::filesystem::path& folder)
      : descriptor_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    int flags = 0;
    if (descriptor_ < 0 || ::ioctl(descriptor_, FS_IOC_GETFLAGS, &flags) != 0) {
      error_ = std::strerror(errno);
      return;
    }
    flags |= FS_IMMUTABLE_FL;
    if (::ioctl(descriptor_, FS_IOC_SETFLAGS, &flags) != 0) {
      error_ = std::strerror(errno);
    }
  }
  ImmutableFolder(const ImmutableFolder&) = delete;
  ImmutableFolder& operator=(const ImmutableFolder&) = delete;
  ~ImmutableFolder() {
    if (descriptor_ < 0) {
      return;
    }
    int flags = 0;
    if (::ioctl(descriptor_, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL) != 0) {
      flags &= ~FS_IMMUTABLE_FL;
      ::ioctl(descriptor_, FS_IOC_SETFLAGS, &flags);
    }
    ::close(descriptor_);
  }

  bool set() const { return error_.empty(); }
  // Why the flag could not be set, for the skip message.
  const std::string& error() const { return error_; }

 private:
  int descriptor_;
  std::string error_;
};

}  // namespace sorvik::testing
