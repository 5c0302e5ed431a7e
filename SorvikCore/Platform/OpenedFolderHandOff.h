#pragma once
// Handing a folder that was opened and checked to a program the application
// runs on it (a cache or database rebuild), so that the program writes into
// that folder and no other, whatever the folder's own path names by the time
// the program gets to it: a path through this process's open descriptor
// ("/proc/<pid>/fd/<n>"), which the kernel resolves to the opened folder
// itself. It leads there only while the descriptor stays open: keep it open
// until the program has ended.

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace sorvik {

// The path by which another process of this user reaches the folder this
// process holds open as `descriptor`.
std::string openedFolderPath(int descriptor);

// A private folder of the application's own (mode 0700, a fresh random name
// in the suite's runtime folder, vorn::OwnFolder::runtime, which the guard
// keeps) holding one link, `name` -> `target`: the stand-in for a folder of
// the user's that a program finds by a variable ($XDG_CACHE_HOME, say),
// whose entry leads to a folder opened and checked (openedFolderPath). The
// link and the folder go when the value is destroyed. Move-only.
class PrivateLinkFolder {
 public:
  // Nothing, with `error` set, when the folder or the link cannot be made.
  static std::optional<PrivateLinkFolder> make(std::string_view name, const std::string& target,
                                               std::error_code& error);

  PrivateLinkFolder(PrivateLinkFolder&& other) noexcept;
  PrivateLinkFolder& operator=(PrivateLinkFolder&&) = delete;
  PrivateLinkFolder(const PrivateLinkFolder&) = delete;
  PrivateLinkFolder& operator=(const PrivateLinkFolder&) = delete;
  ~PrivateLinkFolder();

  const std::string& path() const { return path_; }

 private:
  PrivateLinkFolder(std::string path, std::string name) : path_(std::move(path)), name_(std::move(name)) {}

  std::string path_;  // empty once moved from
  std::string name_;
};

}  // namespace sorvik
