#pragma once
// Makes a folder the process's current folder until destroyed, for the
// cases that hand the engines relative paths.

#include <filesystem>
#include <system_error>

namespace sorvik::testing {

class WorkingFolderScope {
 public:
  explicit WorkingFolderScope(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  WorkingFolderScope(const WorkingFolderScope&) = delete;
  WorkingFolderScope& operator=(const WorkingFolderScope&) = delete;
  ~WorkingFolderScope() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }

 private:
  std::filesystem::path previous_;
};

}  // namespace sorvik::testing
