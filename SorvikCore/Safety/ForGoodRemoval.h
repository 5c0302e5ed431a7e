#pragma once
// The one way items are removed for good: by the shredder, by emptying a
// Trash (the home Trash, or chosen items of another volume's), and by the
// chores that clear a cache folder. Every item, and every entry met inside
// a folder, is judged first by the protected-path guard and by the user's
// ignore list (read when the run starts and again whenever its file changes,
// before each item and each entry). The removal goes by descriptors from a
// folder opened once (openat with O_NOFOLLOW, unlinkat), never by resolving
// whole paths again, so a folder swapped for a link meanwhile cannot
// redirect it. Nothing on another volume is entered. Each value belongs to
// one run on one thread.

#include "SorvikCore/Platform/ItemParentFolder.h"
#include "SorvikCore/Platform/ItemPlaces.h"
#include "SorvikCore/Safety/IgnoredPlaces.h"
#include "SorvikCore/Safety/SIPProtectedPathGuard.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "VornKit/Utilities/UniqueDescriptor.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

// Why an item, or an entry inside one, was left in place.
struct RemovalProblem {
  std::string reason;
  bool wasBlockedByGuard = false;
};

// What a removal for good asks before it touches an item or an entry: the
// guard, prepared once for the run, and the ignore list. An item on the
// list, reached through a link to something on it, or lying in a place on
// it by another path, stays; so does an entry inside a folder listed by the
// folder's path or by where the folder really lies. While the list's file
// is there but cannot be read at all, everything stays: a removal for good
// has no undo.
class RemovalJudge {
 public:
  // Gives the text for an item left because the list in `listFile` cannot
  // be read.
  using UnreadableListReason = std::function<std::string(const std::string& listFile)>;

  RemovalJudge(std::string_view homeDirectory, std::string ignoreListFile,
               UnreadableListReason unreadableListReason = deletedForGoodUnreadableListReason);

  // "... nothing is deleted for good until it is mended or made again ...".
  static std::string deletedForGoodUnreadableListReason(const std::string& listFile);
  static std::string ignoredReason();

  // Reads the list again when its file has changed; the problem every item
  // meets while it cannot be read.
  std::optional<RemovalProblem> refreshList();
  // The first look at an item: the list as it stands, and the item's path
  // as given and with its links resolved.
  std::optional<RemovalProblem> judgePath(std::string_view path);
  // The second look, through the item's parent folder opened: the place the
  // folder really has, the places the item occupies (`places`, learnt
  // through `parent`), and the ignore list.
  std::optional<RemovalProblem> judgeOpenedItem(std::string_view path, const ItemParentFolder& parent,
                                                const ItemPlaces& places);
  // An entry met inside the folder `itemPath` being removed, which really
  // lies at `resolvedItemPath`; `places` are the entry's.
  std::optional<RemovalProblem> judgeEntry(const std::string& entryPath, const ItemPlaces& places,
                                           const std::string& itemPath, const std::string& resolvedItemPath);

  const SIPProtectedPathGuard::PreparedGuard& guard() const { return guard_; }

 private:
  SIPProtectedPathGuard::PreparedGuard guard_;
  std::string ignoreListFile_;
  IgnoredPlaces ignored_;
  UnreadableListReason unreadableListReason_;
};

// Removes a folder with everything in it, depth first: a folder goes as
// soon as everything below it has been handled, so only the descriptors
// along the current branch stay open. Each entry is judged before it is
// touched; a link goes as a link; a folder is entered only when it is no
// link and lies on the folder's own volume. A folder that cannot be opened
// (no read permission) counts as one with nothing listed: it is removed
// when it is empty, and otherwise reported with the error of its removal.
// What a road does with the files and the other entries it meets is its own.
class FolderTreeRemoval {
 public:
  class Road {
   public:
    virtual ~Road() = default;
    // The regular file `entry` of the open folder `folder`.
    virtual void removeFile(int folder, const RawBulkEntry& entry) = 0;
    // A pipe, a socket or a device.
    virtual void removeOther(int folder, const RawBulkEntry& entry) = 0;
    // A folder about to be listed, and again about to be removed.
    virtual void prepareFolder(int /*descriptor*/) {}
    // The item at `path` lies on another volume, mounted there: it stays.
    virtual void leftMounted(const std::string& path) = 0;
    virtual void leftInPlace(const std::string& path, RemovalProblem problem) = 0;
    // A folder it removed, which took `bytes` of blocks of its own.
    virtual void removedFolder(int64_t /*bytes*/) {}
  };

  FolderTreeRemoval(RemovalJudge& judge, Road& road) : judge_(judge), road_(road) {}

  // The folder `name` of the open folder `parent`, at `path`, which really
  // lies at `resolvedPath` and occupies `places`.
  void run(int parent, const std::string& name, const std::string& path, const std::string& resolvedPath,
           const ItemPlaces& places);

 private:
  RemovalJudge& judge_;
  Road& road_;
};

// What a removal for good took away: the regular files unlinked, the bytes
// of those that had a single name and of the folders removed, and the names
// of the files that had several (whose blocks go with their last name, see
// LinkedFileRelease).
struct RemovedFiles {
  int64_t files = 0;
  int64_t allocatedBytes = 0;
  int64_t logicalBytes = 0;
  std::vector<BulkDirectoryReader::LinkedFileName> linkedNames;
  // The extents the files shared with other files (copies by reference),
  // not in `allocatedBytes` nor in a name's blocks: freed with their last
  // holder (LinkedFileRelease).
  std::vector<SharedExtent> sharedExtents;
};

struct EntryRemoval {
  std::optional<RemovalProblem> problem;  // the first met; nothing when the entry is gone
  std::string problemPath;                // where it was met: the entry, or something inside it
  RemovedFiles removed;                   // what went, also when something stayed
};

// A folder whose entries are removed for good, opened once: the links on
// the way to it are followed as its path names them, the folder itself is
// never a link. Its entries are listed and removed through that one
// descriptor, wherever its path leads later. Move-only.
class RemovalFolder {
 public:
  // `path` absolute and standardised. Nothing with errno set when it cannot
  // be opened: ENOENT when missing, ELOOP or ENOTDIR when a link or no folder.
  static std::optional<RemovalFolder> open(const std::string& path);
  // The folder `name` of the open folder `folder` (any descriptor of it),
  // which lies at `path`: reached through that folder alone, and never a
  // link itself.
  static std::optional<RemovalFolder> inFolder(int folder, const std::string& name, std::string path);
  // The folder `name` beside this one (in the same parent, opened once
  // too), whatever the paths lead to now.
  std::optional<RemovalFolder> sibling(const std::string& name) const;

  const std::string& path() const { return path_; }
  int descriptor() const { return folder_.get(); }
  // The file system it lies on.
  dev_t device() const { return device_; }
  // The folder that holds this one (O_PATH: for the *at calls).
  int parentDescriptor() const { return parent_.descriptor(); }

  // The entries listed now, every kind, in listing order.
  std::vector<RawBulkEntry> entries() const;

  // Removes the entry `name` for good, judged first: a file or link by its
  // name (a link as a link, its target untouched), a folder with everything
  // inside it. What was removed before a problem stays removed.
  EntryRemoval removeEntry(const std::string& name, RemovalJudge& judge) const;
  // The judgement removeEntry makes of the entry `name` before it touches
  // it: its path, then the place it really has, reached through this folder,
  // and the ignore list. Nothing when it may go.
  std::optional<RemovalProblem> judgeEntry(const std::string& name, RemovalJudge& judge) const;

 private:
  // The same, keeping the entry's parent and places for the removal.
  std::optional<RemovalProblem> judgeEntry(const std::string& name, RemovalJudge& judge,
                                           std::optional<ItemParentFolder>& parent, ItemPlaces& places) const;
  RemovalFolder(ItemParentFolder parent, vorn::UniqueDescriptor folder, std::string path, dev_t device)
      : parent_(std::move(parent)), folder_(std::move(folder)), path_(std::move(path)), device_(device) {}
  // The folder `parent.name()` of `parent`, opened (O_NOFOLLOW).
  static std::optional<RemovalFolder> openedIn(ItemParentFolder parent, std::string path);

  ItemParentFolder parent_;
  vorn::UniqueDescriptor folder_;
  std::string path_;
  dev_t device_ = 0;
};

}  // namespace sorvik
