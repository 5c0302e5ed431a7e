#include "SorvikCore/Platform/OpenedFolderHandOff.h"

#include "VornKit/Platform/ApplicationFolders.h"
#include "VornKit/Utilities/RandomName.h"
#include "VornKit/Utilities/UniqueDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

namespace sorvik {

std::string openedFolderPath(int descriptor) {
  // Not /proc/self: the program reading the path is another process.
  return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(descriptor);
}

std::optional<PrivateLinkFolder> PrivateLinkFolder::make(std::string_view name, const std::string& target,
                                                         std::error_code& error) {
  const std::filesystem::path runtime = vorn::ownFolderPath(vorn::OwnFolder::runtime);
  const vorn::UniqueDescriptor parent = vorn::openPrivateFolder(runtime, error);
  if (parent.get() < 0) {
    return std::nullopt;
  }
  // A fresh name, made and opened through the folder checked.
  std::string made;
  for (int attempt = 0; made.empty(); ++attempt) {
    std::string candidate = "sorvik-handoff-" + vorn::randomNameSuffix(10);
    if (::mkdirat(parent.get(), candidate.c_str(), 0700) == 0) {
      made = std::move(candidate);
    } else if (errno != EEXIST || attempt == 100) {
      error = {errno, std::generic_category()};
      return std::nullopt;
    }
  }
  PrivateLinkFolder folder((runtime / made).string(), std::string(name));
  const vorn::UniqueDescriptor opened(
      ::openat(parent.get(), made.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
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
