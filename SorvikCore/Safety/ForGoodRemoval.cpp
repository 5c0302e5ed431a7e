#include "SorvikCore/Safety/ForGoodRemoval.h"

#include "SorvikCore/Platform/SharedExtents.h"
#include "SorvikCore/Scanner/LinkedFileRelease.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/PathText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

namespace sorvik {
namespace {

std::string errorText(int error) { return std::generic_category().message(error); }

std::string mountedInsideReason() {
  return vorn::vornText("A volume is mounted inside the item; it was left in place.",
                        "Öğenin içine bir disk birimi bağlı; öğe yerinde bırakıldı.");
}

bool isMountRoot(int descriptor) {
  struct statx info {};
  if (::statx(descriptor, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_TYPE, &info) != 0) {
    return false;
  }
  return (info.stx_attributes & info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0;
}

// The extents the regular file `entry` of the open folder `folder` shares
// with other files (copies by reference), asked before it goes: what its
// removal frees of them depends on where their other holders lie.
std::vector<SharedExtent> sharedExtentsOf(int folder, const RawBulkEntry& entry) {
  std::vector<SharedExtent> shared;
  if (entry.allocatedSize <= 0 || !entry.deviceID || !mayShareExtents(folder)) {
    return shared;
  }
  for (const ExtentRange& extent : sorvik::sharedExtentsOf(folder, entry.name.c_str())) {
    shared.push_back({*entry.deviceID, entry.inode, extent.physical, extent.length});
  }
  return shared;
}

// Notes a file that went: its bytes, or its name when it has others; the
// data it shared with other files (`shared`) apart from its own bytes.
void noteRemovedFile(RawBulkEntry entry, std::vector<SharedExtent> shared, RemovedFiles& removed) {
  removed.files += 1;
  uint64_t sharedBytes = 0;
  for (const SharedExtent& extent : shared) {
    sharedBytes += extent.length;
  }
  const auto allocated = static_cast<uint64_t>(std::max<int64_t>(0, entry.allocatedSize));
  entry.allocatedSize = static_cast<int64_t>(allocated - std::min(allocated, sharedBytes));
  removed.sharedExtents.insert(removed.sharedExtents.end(), shared.begin(), shared.end());
  if (auto name = LinkedFileRelease::linkedName(entry)) {
    removed.linkedNames.push_back(*name);
  } else {
    removed.allocatedBytes += entry.allocatedSize;
    removed.logicalBytes += entry.logicalSize;
  }
}

// The road of a plain removal for good: everything met goes by its name,
// and the first problem is the item's.
class ForGoodRoad final : public FolderTreeRemoval::Road {
 public:
  void removeFile(int folder, const RawBulkEntry& entry) override {
    std::vector<SharedExtent> shared = sharedExtentsOf(folder, entry);
    if (::unlinkat(folder, entry.name.c_str(), 0) == 0) {
      noteRemovedFile(entry, std::move(shared), result.removed);
    } else if (errno != ENOENT) {
      note(entry.path, {errorText(errno), false});
    }
  }
  void removeOther(int folder, const RawBulkEntry& entry) override {
    if (::unlinkat(folder, entry.name.c_str(), 0) != 0 && errno != ENOENT) {
      note(entry.path, {errorText(errno), false});
    }
  }
  void leftMounted(const std::string& path) override { note(path, {mountedInsideReason(), false}); }
  void leftInPlace(const std::string& path, RemovalProblem problem) override { note(path, std::move(problem)); }
  void removedFolder(int64_t bytes) override { result.removed.allocatedBytes += bytes; }

  void note(const std::string& path, RemovalProblem problem) {
    if (!result.problem) {
      result.problem = std::move(problem);
      result.problemPath = path;
    }
  }

  EntryRemoval result;
};

}  // namespace

// ---- RemovalJudge ----

RemovalJudge::RemovalJudge(std::string_view homeDirectory, std::string ignoreListFile,
                           UnreadableListReason unreadableListReason)
    : guard_(SIPProtectedPathGuard::prepare(homeDirectory)),
      ignoreListFile_(std::move(ignoreListFile)),
      ignored_(ignoreListFile_),
      unreadableListReason_(std::move(unreadableListReason)) {}

std::string RemovalJudge::deletedForGoodUnreadableListReason(const std::string& listFile) {
  return vorn::vornText("The Ignore List cannot be read (" + listFile +
                            "); nothing is deleted for good until it is mended or made again. The item was left "
                            "in place.",
                        "Yoksayılanlar Listesi okunamıyor (" + listFile +
                            "); düzeltilene ya da yeniden oluşturulana kadar hiçbir şey kalıcı olarak silinmez. Öğe "
                            "yerinde bırakıldı.");
}

std::string RemovalJudge::ignoredReason() {
  return vorn::vornText("This item is on the ignore list; it was left in place.",
                        "Bu öğe yok sayılanlar listesinde; yerinde bırakıldı.");
}

std::optional<RemovalProblem> RemovalJudge::refreshList() {
  // An entry added to the list while the run goes on counts from here.
  ignored_.refresh();
  if (ignored_.unreadable()) {
    return RemovalProblem{unreadableListReason_(ignoreListFile_), false};
  }
  return std::nullopt;
}

std::optional<RemovalProblem> RemovalJudge::judgePath(std::string_view path) {
  if (auto problem = refreshList()) {
    return problem;
  }
  // The places the item occupies are judged through its folder once that
  // is open.
  const PathSafetyResult verdict = SIPProtectedPathGuard::validate(path, ItemPlaces{}, guard_);
  if (!verdict.isAllowed()) {
    return RemovalProblem{verdict.reason(), true};
  }
  return std::nullopt;
}

std::optional<RemovalProblem> RemovalJudge::judgeOpenedItem(std::string_view path, const ItemParentFolder& parent,
                                                            const ItemPlaces& places) {
  if (auto problem = refreshList()) {
    return problem;
  }
  const PathSafetyResult opened = SIPProtectedPathGuard::validateOpenedItem(path, parent, places, guard_);
  if (!opened.isAllowed()) {
    return RemovalProblem{opened.reason(), true};
  }
  // The ignore list is the user's word: an item on it, reached through a
  // link to something on it, or lying in a place on it by another path,
  // stays.
  const std::optional<std::string> resolved = parent.resolvedItemPath();
  if (ignored_.isIgnored(path, places) || (resolved && ignored_.listsPath(*resolved))) {
    return RemovalProblem{ignoredReason(), false};
  }
  return std::nullopt;
}

std::optional<RemovalProblem> RemovalJudge::judgeEntry(const std::string& entryPath, const ItemPlaces& places,
                                                       const std::string& itemPath,
                                                       const std::string& resolvedItemPath) {
  // The list as it stands before each entry is destroyed.
  if (auto problem = refreshList()) {
    return problem;
  }
  const PathSafetyResult verdict = SIPProtectedPathGuard::validate(entryPath, places, guard_);
  if (!verdict.isAllowed()) {
    return RemovalProblem{verdict.reason(), true};
  }
  if (ignored_.isIgnored(entryPath, places) ||
      (resolvedItemPath != itemPath && entryPath.starts_with(itemPath) &&
       ignored_.listsPath(resolvedItemPath + entryPath.substr(itemPath.size())))) {
    return RemovalProblem{ignoredReason(), false};
  }
  return std::nullopt;
}

// ---- FolderTreeRemoval ----

namespace {

struct Folder {
  int descriptor = -1;
  int parent = -1;
  std::string name;
  std::string path;
  dev_t device = 0;
  std::vector<RawBulkEntry> entries;
  size_t next = 0;
  ItemPlaces places = {};  // the folder's own first
};

}  // namespace

void FolderTreeRemoval::run(int parent, const std::string& name, const std::string& path,
                            const std::string& resolvedPath, const ItemPlaces& places) {
  // Removes the folder `name` in `parent`, reporting any failure but ENOENT,
  // and what it freed of its own. rmdir never follows a link swapped in for
  // the folder, nor removes a mount point.
  const auto removeFolder = [&](int folder, const std::string& folderName, const std::string& folderPath) {
    struct stat own {};
    const bool measured = ::fstatat(folder, folderName.c_str(), &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(own.st_mode);
    if (::unlinkat(folder, folderName.c_str(), AT_REMOVEDIR) == 0) {
      if (measured) {
        road_.removedFolder(static_cast<int64_t>(std::max<blkcnt_t>(0, own.st_blocks)) * 512);
      }
    } else if (errno != ENOENT) {
      road_.leftInPlace(folderPath, {errorText(errno), false});
    }
  };
  BulkReadBufferPool::Lease buffer(BulkReadBufferPool::shared());
  // Nothing when the folder cannot be opened; it is then removed at once,
  // which succeeds when it is empty.
  const auto openFolder = [&](int folder, const std::string& folderName,
                              const std::string& folderPath) -> std::optional<Folder> {
    // O_NOFOLLOW: a folder swapped for a link is refused here.
    const int descriptor = ::openat(folder, folderName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
      removeFolder(folder, folderName, folderPath);
      return std::nullopt;
    }
    struct stat info {};
    ::fstat(descriptor, &info);
    return Folder{descriptor, folder, folderName, folderPath, info.st_dev, {}, 0, {}};
  };
  const auto list = [&](Folder& folder) {
    road_.prepareFolder(folder.descriptor);
    int64_t skipped = 0;
    folder.entries =
        BulkDirectoryReader::readRawEntriesOfOpenDirectory(folder.descriptor, folder.path, *buffer, folder.device,
                                                           skipped);
  };

  std::vector<Folder> stack;
  if (std::optional<Folder> top = openFolder(parent, name, path)) {
    if (isMountRoot(top->descriptor)) {
      ::close(top->descriptor);
      road_.leftMounted(path);
      return;
    }
    top->places = places;
    list(*top);
    stack.push_back(std::move(*top));
  }
  while (!stack.empty()) {
    Folder& folder = stack.back();
    if (folder.next == folder.entries.size()) {
      Folder done = std::move(folder);
      stack.pop_back();
      road_.prepareFolder(done.descriptor);
      ::close(done.descriptor);
      removeFolder(done.parent, done.name, done.path);
      continue;
    }
    const RawBulkEntry entry = folder.entries[folder.next++];
    ItemPlaces entryPlaces = ItemPlaces::ofEntry(folder.places, folder.descriptor, entry.name);
    if (std::optional<RemovalProblem> problem = judge_.judgeEntry(entry.path, entryPlaces, path, resolvedPath)) {
      road_.leftInPlace(entry.path, std::move(*problem));
      continue;
    }
    if (entry.isMountPointOrFirmlink) {
      // A volume mounted at the entry, or a file mounted over it.
      road_.leftMounted(entry.path);
    } else if (entry.isSymbolicLink) {
      // Only while it is still a link: what took its place meanwhile stays,
      // and so does the folder.
      struct stat info {};
      if (::fstatat(folder.descriptor, entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISLNK(info.st_mode) && ::unlinkat(folder.descriptor, entry.name.c_str(), 0) != 0 && errno != ENOENT) {
        road_.leftInPlace(entry.path, {errorText(errno), false});
      }
    } else if (entry.isDirectory) {
      std::optional<Folder> child = openFolder(folder.descriptor, entry.name, entry.path);
      if (!child) {
        continue;
      }
      if (child->device != folder.device || isMountRoot(child->descriptor)) {
        ::close(child->descriptor);  // another volume mounted here stays untouched
        road_.leftMounted(entry.path);
        continue;
      }
      child->places = std::move(entryPlaces);
      list(*child);
      stack.push_back(std::move(*child));  // `folder` is not used after this
    } else if (entry.isRegularFile) {
      road_.removeFile(folder.descriptor, entry);
    } else {
      road_.removeOther(folder.descriptor, entry);
    }
  }
}

// ---- RemovalFolder ----

std::optional<RemovalFolder> RemovalFolder::openedIn(ItemParentFolder parent, std::string path) {
  vorn::UniqueDescriptor folder(
      ::openat(parent.descriptor(), parent.name().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (folder.get() < 0 || ::fstat(folder.get(), &info) != 0) {
    return std::nullopt;
  }
  return RemovalFolder(std::move(parent), std::move(folder), std::move(path), info.st_dev);
}

std::optional<RemovalFolder> RemovalFolder::open(const std::string& path) {
  std::optional<ItemParentFolder> parent = ItemParentFolder::open(path);
  if (!parent) {
    return std::nullopt;
  }
  return openedIn(std::move(*parent), path);
}

std::optional<RemovalFolder> RemovalFolder::inFolder(int folder, const std::string& name, std::string path) {
  std::optional<ItemParentFolder> parent = ItemParentFolder::inFolder(folder, name);
  if (!parent) {
    return std::nullopt;
  }
  return openedIn(std::move(*parent), std::move(path));
}

std::optional<RemovalFolder> RemovalFolder::sibling(const std::string& name) const {
  return inFolder(parent_.descriptor(), name,
                  vorn::appendingPathComponent(vorn::deletingLastPathComponent(path_), name));
}

std::vector<RawBulkEntry> RemovalFolder::entries() const {
  BulkReadBufferPool::Lease buffer(BulkReadBufferPool::shared());
  int64_t skipped = 0;
  return BulkDirectoryReader::readRawEntriesOfOpenDirectory(folder_.get(), path_, *buffer, device_, skipped);
}

std::optional<RemovalProblem> RemovalFolder::judgeEntry(const std::string& name, RemovalJudge& judge) const {
  std::optional<ItemParentFolder> parent;
  ItemPlaces places;
  return judgeEntry(name, judge, parent, places);
}

std::optional<RemovalProblem> RemovalFolder::judgeEntry(const std::string& name, RemovalJudge& judge,
                                                        std::optional<ItemParentFolder>& parent,
                                                        ItemPlaces& places) const {
  const std::string entryPath = vorn::appendingPathComponent(path_, name);
  if (std::optional<RemovalProblem> problem = judge.judgePath(entryPath)) {
    return problem;
  }
  // The entry is reached through this folder, opened once, whatever its
  // path leads to now; the guard judges the place the folder really has.
  parent = ItemParentFolder::inFolder(folder_.get(), name);
  if (!parent) {
    return RemovalProblem{errorText(errno), false};
  }
  places = ItemPlaces::of(parent->descriptor(), name);
  return judge.judgeOpenedItem(entryPath, *parent, places);
}

EntryRemoval RemovalFolder::removeEntry(const std::string& name, RemovalJudge& judge) const {
  const std::string entryPath = vorn::appendingPathComponent(path_, name);
  EntryRemoval result;
  result.problemPath = entryPath;
  std::optional<ItemParentFolder> parent;
  ItemPlaces places;
  if ((result.problem = judgeEntry(name, judge, parent, places))) {
    return result;
  }
  struct stat info {};
  if (::fstatat(folder_.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    result.problem = RemovalProblem{errorText(errno), false};
    return result;
  }
  if (S_ISDIR(info.st_mode)) {
    ForGoodRoad road;
    FolderTreeRemoval(judge, road)
        .run(folder_.get(), name, entryPath, parent->resolvedItemPath().value_or(entryPath), places);
    return std::move(road.result);
  }
  RawBulkEntry file;
  file.name = name;
  file.isRegularFile = S_ISREG(info.st_mode);
  file.deviceID = info.st_dev;
  file.inode = info.st_ino;
  file.linkCount = info.st_nlink;
  file.allocatedSize = static_cast<int64_t>(info.st_blocks) * 512;
  file.logicalSize = std::max<int64_t>(0, info.st_size);
  std::vector<SharedExtent> shared = file.isRegularFile ? sharedExtentsOf(folder_.get(), file) : std::vector<SharedExtent>{};
  if (::unlinkat(folder_.get(), name.c_str(), 0) != 0) {
    result.problem = RemovalProblem{errorText(errno), false};
    return result;
  }
  if (file.isRegularFile) {
    noteRemovedFile(std::move(file), std::move(shared), result.removed);
  }
  return result;
}

}  // namespace sorvik
