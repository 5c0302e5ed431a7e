#pragma once
// An independent count of what a folder holds on its disk, for checking the
// figures the application shows: a plain walk (lstat, no link followed, no
// other file system entered, as disk-usage tools walk with -x) that counts
// each regular file's blocks once by (device, inode), knows every name it
// met of a file of several names, keeps each folder's own blocks, asks the
// file system (FIEMAP) where each file's data shared with other files lies,
// and names the folders it could not read.
// It shares no code with the application's scanner or engines. A snapshot:
// walk again after the disk changed.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sorvik::testing {

class DiskOracle {
 public:
  // Walks `root`; the folders `excluded` (and what they hold) are left out
  // as if they were not there (the application's own folders, which it
  // writes while it runs).
  explicit DiskOracle(const std::filesystem::path& root, std::vector<std::filesystem::path> excluded = {});

  // Every regular file's blocks, once per file: what the folder takes.
  int64_t bytes() const;
  int64_t fileCount() const { return names_; }
  // The blocks of the files with a name at or under `path`, once each: what
  // disk-usage tools say the folder at `path` takes, less the folders' own
  // blocks (which a map of files does not show).
  int64_t bytesUnder(const std::string& path) const;
  // The same for several folders: a file with a name in any of them, once.
  int64_t bytesUnder(const std::vector<std::string>& paths) const;
  // The blocks of the files all of whose names lie at or under `path`: what
  // a folder that keeps no file of a name elsewhere shows of them (a Trash,
  // whose names are out of the user's view, shows only these), and the
  // blocks of the folders below `path`: what emptying it frees.
  int64_t bytesOnlyUnder(const std::string& path) const;
  // What removing `paths` (files or folders) frees: the blocks of the files
  // all of whose names lie in them, or in `gone` (names already out of the
  // user's view, as those in a Trash are for a move to the Trash), and of
  // the folders at or under them. A file with names outside the walked
  // folder frees nothing. Data files share by reference counts once, where
  // every file the walk met holding it goes (or lies in `gone`) and one of
  // them goes; data the walk met one holder of keeps a holder elsewhere.
  int64_t freedByRemoving(const std::vector<std::string>& paths, const std::vector<std::string>& gone = {}) const;
  // The bytes of data that files of the walk share by reference, once.
  int64_t sharedBytes() const;
  // The blocks of one file (by any of its names), 0 when it was not met.
  int64_t blocksOf(const std::string& path) const;
  // The names met of the file at `path`, in walk order (itself included).
  std::vector<std::string> namesOf(const std::string& path) const;
  // The folders the walk could not read, in walk order.
  const std::vector<std::string>& unreadable() const { return unreadable_; }

 private:
  struct File {
    int64_t bytes = 0;
    int64_t length = 0;
    uint64_t links = 1;
    std::vector<std::string> names;
    // Where its data shared with other files lies: (start, end) on its device.
    std::vector<std::pair<uint64_t, uint64_t>> shared;
  };
  using Key = std::pair<dev_t, ino_t>;

  void walk(const std::string& folder, dev_t device);
  const File* fileNamed(const std::string& path) const;

  std::set<std::string> excluded_;
  std::map<Key, File> files_;
  std::map<std::string, Key> byName_;
  std::map<std::string, int64_t> folders_;  // each folder's own blocks
  std::vector<std::string> unreadable_;
  int64_t names_ = 0;
};

}  // namespace sorvik::testing
