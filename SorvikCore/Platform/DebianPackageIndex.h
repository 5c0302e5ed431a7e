#pragma once
// Which installed package owns a path, and the MD5 sum the package recorded
// for it, read once from the package database (`<root>/var/lib/dpkg`): every
// package's file list and sums, with diversions applied (a diverted file is
// found where it really lies) and configuration files carrying no sum (they
// are meant to be edited). Paths are looked up as the database spells them;
// on a merged-/usr system "/bin/ls" and "/usr/bin/ls" are one path. An
// unreadable database gives an empty index. Immutable once read: safe from
// any thread.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sorvik {

class DebianPackageIndex {
 public:
  struct Owner {
    std::string_view package;
    std::optional<std::string_view> md5;  // nothing: the package records no sum for it

    friend bool operator==(const Owner&, const Owner&) = default;
  };

  static std::shared_ptr<const DebianPackageIndex> read(const std::string& root = "/");

  // Every package that owns `path` (absolute, inside the root), in package
  // name order; empty when none does.
  std::vector<Owner> owners(std::string_view path) const;

  // `path` with the root's merged-/usr links applied ("/bin/x" → "/usr/bin/x").
  std::string canonicalPath(std::string_view path) const;

  const std::string& root() const { return root_; }
  size_t pathCount() const { return records_.size(); }
  size_t packageCount() const { return packages_.size(); }

 private:
  struct Record {
    uint32_t package = 0;
    bool hasSum = false;
    std::array<char, 32> md5{};
  };

  std::string root_;
  std::vector<std::string> packages_;
  std::vector<std::string> mergedFolders_;  // "/bin", "/lib", ... that link to their /usr twin
  std::unordered_map<std::string, std::vector<Record>> records_;
};

}  // namespace sorvik
