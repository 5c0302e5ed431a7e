#pragma once
// Small file helpers shared by the test suites: a file's whole contents, an
// existence test that does not follow links, a text-shape matcher, and a
// tmpfs mounted for the lifetime of a test (where the process may mount).

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace sorvik::testing {

// The file's bytes, or "<missing>" when it cannot be read.
std::string contentsOf(const std::filesystem::path& file);

// Whether anything (a dangling link included) is at the path.
bool isPresent(const std::filesystem::path& path);

// Whether `text` has the shape of `pattern`: "9" stands for a decimal digit,
// "F" for an upper-case hexadecimal digit, every other character for itself.
bool hasShape(std::string_view text, std::string_view pattern);

// What `find FOLDER -xdev -type f` counts: every path of a regular file,
// allocated = 512 × blocks. The reference for whole-tree totals.
struct FindTotals {
  int64_t files = 0;
  int64_t allocated = 0;
  int64_t logical = 0;
};
FindTotals findRegularFileTotals(const std::filesystem::path& folder);

// Mounts a small tmpfs at `path` (created if missing) and unmounts it when
// destroyed. Mounting needs root; tests skip when `mounted()` is false.
class MountedTmpfs {
 public:
  explicit MountedTmpfs(const std::filesystem::path& path, std::string_view size = "4m");
  MountedTmpfs(const MountedTmpfs&) = delete;
  MountedTmpfs& operator=(const MountedTmpfs&) = delete;
  ~MountedTmpfs();

  bool mounted() const { return mounted_; }
  // Why mounting failed, for the skip message.
  const std::string& error() const { return error_; }

 private:
  std::filesystem::path path_;
  bool mounted_ = false;
  std::string error_;
};

}  // namespace sorvik::testing
