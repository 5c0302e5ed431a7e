#include "SorvikCore/Platform/OpenedFolderHandOff.h"

#include "VornKit/Utilities/UniqueDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <utility>

namespace sorvik {

std::string openedFolderPath(int descriptor) {
  // Not /proc/self: the program reading the path is another process.
  return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(descriptor);
}

std::optional<PrivateLinkFolder> PrivateLinkFolder::make(std::string_view name, const std::string& target,
                                                         std::error_code& error) {
  error.clear();
  const char* runtime = ::getenv("XDG_RUNTIME_DIR");
  std::string base;
  if (runtime != nullptr && runtime[0] == '/') {
    base = runtime;
  } else {
    base = std::filesystem::temp_directory_path(error).string();
    if (error) {
      return std::nullopt;
    }
  }
  std::string pattern = base + "/sorvik-handoff-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    error = {errno, std::generic_category()};
    return std::nullopt;
  }
  PrivateLinkFolder folder(pattern, std::string(name));
  // The link is made inside the folder just made, reached by descriptor.
  const vorn::UniqueDescriptor opened(::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (opened.get() < 0 || ::symlinkat(target.c_str(), opened.get(), folder.name_.c_str()) != 0) {
    error = {errno, std::generic_category()};
    return std::nullopt;
  }
  return folder;
}

PrivateLinkFolder::PrivateLinkFolder(PrivateLinkFolder&& other) noexcept
    : path_(std::exchange(other.path_, {})), name_(std::move(other.name_)) {}

PrivateLinkFolder::~PrivateLinkFolder() {
  if (path_.empty()) {
    return;
  }
  const vorn::UniqueDescriptor opened(::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (opened.get() >= 0) {
    ::unlinkat(opened.get(), name_.c_str(), 0);
  }
  // A folder of its own, empty now; a link or anything else in its place
  // is not removed (rmdir takes only an empty folder).
  ::rmdir(path_.c_str());
}

}  // namespace sorvik
