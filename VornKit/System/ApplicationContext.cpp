#include "VornKit/System/ApplicationContext.h"

#include "VornKit/Utilities/AsciiText.h"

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
  const std::string lowerName = ascii::lowercased(applicationName());
  const auto folder = executable.parent_path();
  for (const auto& candidate : {folder / "Resources", folder.parent_path() / "share" / lowerName}) {
    if (std::filesystem::is_directory(candidate, error)) {
      return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace vorn
