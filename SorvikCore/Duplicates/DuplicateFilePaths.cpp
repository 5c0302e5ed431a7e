#include "SorvikCore/Duplicates/DuplicateFilePaths.h"

#include "VornKit/Utilities/PathText.h"

#include <filesystem>
#include <system_error>

namespace sorvik::duplicates_detail {

std::string standardizedFilePath(std::string_view path) {
  if (!path.empty() && path.front() != '/' && path.front() != '~') {
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (!error) {
      return vorn::standardizedPath((current / std::filesystem::path(path)).string(), {});
    }
  }
  // Only a leading "~" needs the home folder looked up.
  return path.starts_with('~') ? vorn::standardizedPath(path) : vorn::standardizedPath(path, {});
}

}  // namespace sorvik::duplicates_detail
