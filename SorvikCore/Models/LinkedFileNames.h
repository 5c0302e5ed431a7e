#pragma once
// The files of several names (hard links) one scan met, with every name it
// met of each. The size tree counts such a file's blocks once, with one of
// its names; what the tree shows after names leave it or come back (a move
// to the Trash, its undo) follows the names that stay, which only this
// table knows. Names inside folders measured whole (build and package
// folders) are not met, so not among them. Immutable once made; the copies
// of a scan result share it.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sorvik {

struct LinkedFile {
  dev_t device = 0;
  ino_t inode = 0;
  uint64_t linkCount = 0;  // every name the file has, met or not
  int64_t allocatedSize = 0;
  int64_t logicalSize = 0;
  std::vector<std::string> names;  // the names met
  // Which of `names` the tree counts the blocks with; none when a name not
  // met (inside a folder measured whole) carries them.
  std::optional<size_t> counted;

  const std::string* countedName() const { return counted ? &names[*counted] : nullptr; }
};

// One name of a file of several names as a scan meets it.
struct MetLinkedName {
  dev_t device = 0;
  ino_t inode = 0;
  uint64_t linkCount = 0;
  int64_t allocatedSize = 0;
  int64_t logicalSize = 0;
  std::string path;
  bool counted = false;  // the name the tree counts the file's blocks with
};

class LinkedFileNames {
 public:
  LinkedFileNames() = default;
  // The names gathered into their files (the order of files is that of
  // their first name met).
  explicit LinkedFileNames(std::vector<MetLinkedName> names);
  explicit LinkedFileNames(std::vector<LinkedFile> files);

  const std::vector<LinkedFile>& files() const { return files_; }
  bool empty() const { return files_.empty(); }
  // The file one of whose names is `path`, or null.
  const LinkedFile* fileNamed(std::string_view path) const;
  // The file `inode` of `device`, or null.
  const LinkedFile* file(dev_t device, ino_t inode) const;

 private:
  void index();

  std::vector<LinkedFile> files_;
  std::unordered_map<std::string_view, size_t> byName_;
  std::unordered_map<uint64_t, std::vector<size_t>> byInode_;
};

}  // namespace sorvik
