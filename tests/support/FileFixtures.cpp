#include "support/FileFixtures.h"

#include "VornKit/Utilities/FileText.h"

#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace sorvik::testing {

std::string contentsOf(const std::filesystem::path& file) {
  std::error_code error;
  return vorn::readWholeFile(file, error).value_or("<missing>");
}

bool isPresent(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

bool hasShape(std::string_view text, std::string_view pattern) {
  if (text.size() != pattern.size()) {
    return false;
  }
  for (size_t index = 0; index < text.size(); ++index) {
    const char character = text[index];
    const bool isDigit = character >= '0' && character <= '9';
    const bool fits = pattern[index] == '9'   ? isDigit
                      : pattern[index] == 'F' ? (isDigit || (character >= 'A' && character <= 'F'))
                                              : character == pattern[index];
    if (!fits) {
      return false;
    }
  }
  return true;
}

FindTotals findRegularFileTotals(const std::filesystem::path& folder) {
  const std::string command = "find '" + folder.string() + "' -xdev -type f -printf '%b %s\\n' 2>/dev/null";
  FindTotals totals;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return totals;
  }
  long long blocks = 0, size = 0;
  while (std::fscanf(pipe, "%lld %lld", &blocks, &size) == 2) {
    ++totals.files;
    totals.allocated += blocks * 512;
    totals.logical += size;
  }
  ::pclose(pipe);
  return totals;
}

MountedTmpfs::MountedTmpfs(const std::filesystem::path& path, std::string_view size) : path_(path) {
  std::filesystem::create_directories(path);
  const std::string options = "size=" + std::string(size);
  mounted_ = ::mount("sorvik-test", path.c_str(), "tmpfs", 0, options.c_str()) == 0;
  if (!mounted_) {
    error_ = std::strerror(errno);
  }
}

MountedTmpfs::~MountedTmpfs() {
  if (mounted_) {
    ::umount2(path_.c_str(), MNT_DETACH);
  }
}

MountedBind::MountedBind(const std::filesystem::path& source, const std::filesystem::path& target)
    : target_(target) {
  mounted_ = ::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
  if (!mounted_) {
    error_ = std::strerror(errno);
  }
}

MountedBind::~MountedBind() {
  if (mounted_) {
    ::umount2(target_.c_str(), MNT_DETACH);
  }
}

MountedOverlay::MountedOverlay(const std::filesystem::path& folder,
                               const std::map<std::string, std::string>& lowerFiles)
    : lower_(std::make_unique<MountedTmpfs>(folder / "lower", "16m")),
      upper_(std::make_unique<MountedTmpfs>(folder / "upper-layer", "16m")),
      merged_(folder / "merged") {
  if (!lower_->mounted() || !upper_->mounted()) {
    error_ = lower_->mounted() ? upper_->error() : lower_->error();
    return;
  }
  for (const auto& [relative, contents] : lowerFiles) {
    const std::filesystem::path file = folder / "lower" / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << contents;
  }
  std::filesystem::create_directories(folder / "upper-layer/upper");
  std::filesystem::create_directories(folder / "upper-layer/work");
  std::filesystem::create_directories(merged_);
  const std::string options = "lowerdir=" + (folder / "lower").string() +
                              ",upperdir=" + (folder / "upper-layer/upper").string() +
                              ",workdir=" + (folder / "upper-layer/work").string();
  mounted_ = ::mount("sorvik-test", merged_.c_str(), "overlay", 0, options.c_str()) == 0;
  if (!mounted_) {
    error_ = std::strerror(errno);
  }
}

MountedOverlay::~MountedOverlay() {
  if (mounted_) {
    ::umount2(merged_.c_str(), MNT_DETACH);
  }
}

}  // namespace sorvik::testing
