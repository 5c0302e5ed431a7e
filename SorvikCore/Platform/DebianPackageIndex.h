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
  size_t pathCount() const { return entries_.size(); }
  size_t packageCount() const { return packages_.size(); }

 private:
  // A stretch of `text_`.
  struct Span {
    uint32_t offset = 0;
    uint32_t length = 0;
  };
  // One path: its folder (an index into `folders_`), its last component and
  // its first record; its records run to the next entry's first.
  struct Entry {
    uint32_t folder = 0;
    Span name;
    uint32_t firstRecord = 0;
  };
  static constexpr uint32_t noSum = UINT32_MAX;
  struct Record {
    uint32_t package = 0;
    uint32_t sum = noSum;  // an index into `sums_`
  };

  // An index of this system holds a hundred thousand paths or more, and is
  // kept as long as the program runs: the paths are kept as folders and
  // names, each folder's text once, in flat lists (about a third of the
  // room of a table keyed by whole paths).
  std::string_view textOf(Span span) const { return std::string_view(text_).substr(span.offset, span.length); }
  // The entries of `path` (canonical): none, or one.
  const Entry* entryOf(std::string_view path) const;
  friend class DebianPackageIndexBuilder;

  std::string root_;
  std::vector<std::string> packages_;
  std::vector<std::string> mergedFolders_;  // "/bin", "/lib", ... that link to their /usr twin
  std::string text_;                        // the folders' and the names' text
  std::vector<Span> folders_;               // in text order
  std::vector<Entry> entries_;              // by folder, then name
  std::vector<Record> records_;             // each entry's, in entry order
  std::vector<std::array<char, 32>> sums_;
};

}  // namespace sorvik
