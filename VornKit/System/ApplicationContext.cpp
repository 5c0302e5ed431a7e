#include "VornKit/System/ApplicationContext.h"

#include <errno.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace vorn {
namespace {

std::mutex nameMutex;

std::string& storedName() {
  static std::string name = program_invocation_short_name;
  return name;
}

}  // namespace

std::string applicationName() {
  std::lock_guard lock(nameMutex);
  return storedName();
}

void setApplicationName(std::string name) {
  std::lock_guard lock(nameMutex);
  storedName() = std::move(name);
}

std::optional<std::filesystem::path> applicationResourcesDirectory() {
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    return std::nullopt;
  }
  std::string lowerName = applicationName();
  std::transform(lowerName.begin(), lowerName.end(), lowerName.begin(),
                 [](unsigned char character) { return std::tolower(character); });
  const auto folder = executable.parent_path();
  for (const auto& candidate : {folder / "Resources", folder.parent_path() / "share" / lowerName}) {
    if (std::filesystem::is_directory(candidate, error)) {
      return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace vorn
