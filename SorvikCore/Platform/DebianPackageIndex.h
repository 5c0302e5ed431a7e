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
  struct Record {
    uint32_t package = 0;
    bool diverted = false;  // the package's file lies here because of a diversion
  };
  struct Diversion {
    std::string from;  // canonical
    std::string to;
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
  std::vector<std::optional<std::string>> checksumFiles_;  // of each package
  std::set<std::string> conffiles_;
  std::vector<Diversion> diversions_;
  std::vector<std::string> mergedFolders_;  // "/bin", "/lib", ... that link to their /usr twin
  std::string text_;                        // the folders' and the names' text
  std::vector<Span> folders_;               // in text order
  std::vector<Entry> entries_;              // by folder, then name
  std::vector<Record> records_;             // each entry's, in entry order
};

}  // namespace sorvik
