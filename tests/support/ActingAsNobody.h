#pragma once
// Permission checks for tests that run as root. While an ActingAsNobody
// lives, the whole process (every thread, as POSIX asks of seteuid) acts as
// the unprivileged user and group 65534, so a folder or file without read
// permission really is unreadable; the real user stays root, so the process
// switches back when the object dies. A process that is not root changes
// nothing: permission checks already apply to it.
//
// OpenToNobody, which it uses, makes a fixture folder readable for that user
// and the sandbox above it passable, for a process of that user as well, and
// puts the modes back when it dies.

#include "support/TemporaryFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace sorvik::testing {

constexpr uid_t nobodyUser = 65534;

class OpenToNobody {
 public:
  explicit OpenToNobody(const std::filesystem::path& folder) {
    keepMode(sandboxFolder(), 0711);
    for (auto path = folder; path != sandboxFolder() && path.has_relative_path(); path = path.parent_path()) {
      keepMode(path, path == folder ? 0755 : 0711);
    }
  }
  OpenToNobody(const OpenToNobody&) = delete;
  OpenToNobody& operator=(const OpenToNobody&) = delete;
  ~OpenToNobody() {
    for (auto entry = modes_.rbegin(); entry != modes_.rend(); ++entry) {
      ::chmod(entry->first.c_str(), entry->second);
    }
  }

 private:
  void keepMode(const std::filesystem::path& path, mode_t mode) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
      modes_.emplace_back(path, info.st_mode & 07777);
      ::chmod(path.c_str(), (info.st_mode & 07777) | mode);
    }
  }

  std::vector<std::pair<std::filesystem::path, mode_t>> modes_;
};

class ActingAsNobody {
 public:
  explicit ActingAsNobody(const std::filesystem::path& folder) : open_(folder) {
    if (::geteuid() != 0) {
      return;
    }
    if (::setegid(nobodyUser) != 0) {
      error_ = std::strerror(errno);
      return;
    }
    if (::seteuid(nobodyUser) != 0) {
      error_ = std::strerror(errno);
      ::setegid(0);
      return;
    }
    switched_ = true;
  }
  ActingAsNobody(const ActingAsNobody&) = delete;
  ActingAsNobody& operator=(const ActingAsNobody&) = delete;
  ~ActingAsNobody() {
    if (switched_) {
      ::seteuid(0);
      ::setegid(0);
    }
  }

  // False only when the process is root and could not switch (see error()).
  bool holds() const { return switched_ || ::geteuid() != 0; }
  const std::string& error() const { return error_; }

 private:
  OpenToNobody open_;
  bool switched_ = false;
  std::string error_;
};

}  // namespace sorvik::testing
