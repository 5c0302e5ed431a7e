#pragma once
// A home folder built in a temporary folder for the system-junk tests:
// files of a given size (written or sparse), folders and links, by path
// relative to the home.

#include "support/TemporaryFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace sorvik::testing {

class JunkHome {
 public:
  std::string home() const { return folder_.path().string(); }
  std::string path(std::string_view relative) const { return (folder_.path() / relative).string(); }

  // A file of `size` bytes of data.
  std::string file(std::string_view relative, size_t size = 100) const {
    return folder_.writeFile(relative, std::string(size, 'x')).string();
  }
  std::string text(std::string_view relative, std::string_view contents) const {
    return folder_.writeFile(relative, contents).string();
  }
  // A file that occupies no blocks: `size` logical bytes, 0 allocated.
  std::string sparse(std::string_view relative, off_t size) const {
    const std::string full = path(relative);
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    const int descriptor = ::open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor >= 0) {
      [[maybe_unused]] const int result = ::ftruncate(descriptor, size);
      ::close(descriptor);
    }
    return full;
  }
  std::string folder(std::string_view relative) const { return folder_.makeFolder(relative).string(); }
  std::string link(std::string_view relative, const std::string& target) const {
    const std::string full = path(relative);
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::filesystem::create_symlink(target, full);
    return full;
  }

 private:
  TemporaryFolder folder_;
};

}  // namespace sorvik::testing
