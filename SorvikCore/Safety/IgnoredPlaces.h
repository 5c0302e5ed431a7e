#pragma once
// The ignore list as the roads of deletion test it. Its members are places:
// an item is ignored when its path is a member or lies below one (as
// IgnoredPathMatcher judges), and also when the item itself or one of its
// folders is the place a member names (device and inode, links followed),
// however the item is reached: through a bind mount (of a member, or of a
// folder inside one), a second mount of the same file system, or a member
// that names the bind mount. The members'
// places are looked up once, when the list is taken. Read from the list's
// file, the list is read again whenever the file has changed since (one
// stat: its identity, size and times), so an entry added while a run goes on
// counts for the items after it. One run's own value; not thread-safe.

#include "SorvikCore/Platform/ItemPlaces.h"
#include "SorvikCore/Safety/IgnoreListStore.h"

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace sorvik {

class IgnoredPlaces {
 public:
  // The list in `listFile`, read now.
  explicit IgnoredPlaces(std::filesystem::path listFile);
  // A list already read (the workspace's), never read again.
  explicit IgnoredPlaces(const std::set<std::string>& ignoredPaths);

  // Reads the file again when it has changed since it was last read. Cheap
  // when it has not.
  void refresh();
  // Counts the readings that changed what the list holds: a test made under
  // an older count may need making again.
  uint64_t generation() const { return generation_; }

  // The file is there but none of it could be read: the list protects
  // nothing, which a road that cannot undo (the shredder) refuses.
  bool unreadable() const { return unreadable_; }

  // `path` is listed, or lies below a member, as its text reads.
  bool listsPath(std::string_view path) const;
  // One of the places (an item and its folders) is a member's place.
  bool listsPlace(const ItemPlaces& places) const;
  bool isIgnored(std::string_view path, const ItemPlaces& places) const {
    return listsPath(path) || listsPlace(places);
  }
  // The places learnt from the path.
  bool isIgnored(std::string_view path) const;

 private:
  struct FileSignature {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modified = 0;  // nanoseconds
    int64_t changed = 0;   // nanoseconds

    friend bool operator==(const FileSignature&, const FileSignature&) = default;
  };
  static FileSignature signatureOf(const std::filesystem::path& file);

  void take(const std::set<std::string>& ignoredPaths);

  std::optional<std::filesystem::path> file_;
  FileSignature signature_;
  std::set<std::string> paths_;
  IgnoredPathMatcher matcher_{{}};
  std::set<PlaceIdentity> places_;
  bool unreadable_ = false;
  uint64_t generation_ = 0;
};

}  // namespace sorvik
