#pragma once
// Which installed package owns a path, read once from the package database
// (`<root>/var/lib/dpkg`): every package's file list, with diversions applied
// (a diverted file is found where it really lies). The MD5 sum a package
// recorded for a file is read from that package's sums when it is asked for
// (a check wants the sums of one or two packages, and the sums of all of
// them would take more room than the rest of the index); configuration
// files carry no sum (they are meant to be edited). Paths are looked up as
// the database spells them; on a merged-/usr system "/bin/ls" and
// "/usr/bin/ls" are one path. An unreadable database gives an empty index.
// Immutable once read: safe from any thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

class DebianPackageIndex {
 public:
  struct Owner {
    std::string_view package;
    // Where the package lists the file (canonical): the path asked for, or
    // the path a diversion moved the package's file away from.
    std::string listedPath;

    friend bool operator==(const Owner&, const Owner&) = default;
  };

  static std::shared_ptr<const DebianPackageIndex> read(const std::string& root = "/");

  // Every package that owns `path` (absolute, inside the root), in package
  // name order; empty when none does.
  std::vector<Owner> owners(std::string_view path) const;

  // The MD5 sum (32 lowercase hexadecimal digits) `owner`'s package recorded
  // for its file, read from the package's sums; nothing when it records none
  // (a configuration file, a folder, a package without sums, sums that can't
  // be read).
  std::optional<std::string> recordedSum(const Owner& owner) const;

  // `path` with the root's merged-/usr links applied ("/bin/x" → "/usr/bin/x").
  std::string canonicalPath(std::string_view path) const;

  // Every installed package, as the database names it ("bash",
  // "libc6:amd64"), in name order.
  const std::vector<std::string>& packageNames() const { return packages_; }

  const std::string& root() const { return root_; }
  size_t pathCount() const { return pathHashes_.size(); }
  size_t packageCount() const { return packages_.size(); }

 private:
  // A package's number, with the flag of a file that lies where it does
  // because of a diversion.
  static constexpr uint32_t divertedFlag = 0x8000'0000U;
  struct Diversion {
    std::string from;  // canonical
    std::string to;
  };

  // An index of this system holds a hundred thousand paths or more, and is
  // kept as long as the program runs: each path is kept as a 64-bit hash of
  // its text (two paths share one about once in 10^14 lookups), its owners
  // as package numbers, in two flat lists.
  static uint64_t hashOf(std::string_view canonicalPath);
  friend class DebianPackageIndexBuilder;

  std::string root_;
  std::vector<std::string> packages_;
  std::vector<std::optional<std::string>> checksumFiles_;  // of each package
  std::set<std::string> conffiles_;
  std::vector<Diversion> diversions_;
  std::vector<std::string> mergedFolders_;  // "/bin", "/lib", ... that link to their /usr twin
  std::vector<uint64_t> pathHashes_;        // ascending, each once
  std::vector<uint32_t> firstOwners_;       // of each path, into `owners_`; its owners run to the next path's
  std::vector<uint32_t> owners_;            // package numbers with `divertedFlag`, each path's by number
};

}  // namespace sorvik
