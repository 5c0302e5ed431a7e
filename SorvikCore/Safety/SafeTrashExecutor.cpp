#include "SorvikCore/Safety/SafeTrashExecutor.h"

#include "SorvikCore/Platform/FreedesktopTrash.h"
#include "SorvikCore/Platform/ItemParentFolder.h"
#include "SorvikCore/Platform/MountTable.h"
#include "SorvikCore/Platform/NoReplaceRename.h"
#include "SorvikCore/Platform/PhysicalItemPath.h"
#include "SorvikCore/Safety/IgnoreListStore.h"
#include "SorvikCore/Safety/ForGoodRemoval.h"
#include "SorvikCore/Safety/IgnoredPlaces.h"
#include "SorvikCore/Safety/SIPProtectedPathGuard.h"
#include "SorvikCore/Models/ByteCountArithmetic.h"
#include "SorvikCore/Scanner/BulkDirectoryReader.h"
#include "SorvikCore/Scanner/LinkedFileRelease.h"
#include "SorvikCore/Scanner/RemovalFigure.h"
#include "SorvikCore/Scanner/UnreadablePlaceNotes.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/ResolvedPath.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <map>
#include <numeric>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <optional>
#include <utility>
#include <variant>

namespace sorvik {
namespace {

// The path with its folder's links resolved (the item itself is not
// followed); the path as it is when its folder cannot be resolved.
// How many names of each file of several names lie in this user's Trash
// folders on a file system, asked when a run first needs them.
LinkedFileRelease::TrashedNameCount namesInTrashOf(const std::string& homeTrashRoot) {
  return [homeTrashRoot](dev_t device) { return LinkedFileRelease::holdersInUsersTrashes(device, homeTrashRoot); };
}

std::string withResolvedFolder(const std::string& path) {
  const std::optional<std::string> folder = vorn::realPath(std::string(vorn::deletingLastPathComponent(path)));
  return folder ? vorn::appendingPathComponent(*folder, vorn::lastPathComponent(path)) : path;
}

// The items of a request, outer ones first: `kept` are those no other item
// holds, and `nested` the items inside one of them, each with the kept item
// that holds it. An item that repeats one already taken is the same item
// and is left out.
struct CollapsedItems {
  struct Nested {
    std::string path;
    size_t holder;  // in `kept`
    bool present;   // when the items were collapsed, before the holder moved
  };
  std::vector<std::string> kept;
  std::vector<Nested> nested;  // in the order asked for
};

// Standardised (a ".." taken as the kernel takes it), then shortest first
// (stable), setting apart every item that repeats or lies inside an item
// already kept. Items are compared by where they really lie, so a folder named
// through a link and a file named through the link's target are one item
// (its bytes counted once). A path whose ".." cannot be taken stays as given,
// for the guard to refuse. Linear in the number of items: the places kept
// form a set, and each "/" prefix of a place is looked up in it once; a
// folder shared by many items is resolved once.
CollapsedItems collapseNestedPaths(const std::vector<std::string>& urls, const std::string& home) {
  struct Candidate {
    std::string path;
    std::string place;  // the folder's links resolved
  };
  std::vector<Candidate> candidates;
  candidates.reserve(urls.size());
  // A folder shared by many items is resolved once: folder as named -> as it
  // really lies (nothing when it cannot be resolved).
  std::unordered_map<std::string, std::optional<std::string>> resolvedFolders;
  for (const std::string& url : urls) {
    std::string path = physicalItemPath(url, home).value_or(url);
    const std::string folder(vorn::deletingLastPathComponent(path));
    auto known = resolvedFolders.find(folder);
    if (known == resolvedFolders.end()) {
      known = resolvedFolders.emplace(folder, vorn::realPath(folder)).first;
    }
    std::string place =
        known->second ? vorn::appendingPathComponent(*known->second, vorn::lastPathComponent(path)) : path;
    candidates.push_back({std::move(path), std::move(place)});
  }
  // Outer items are met first when taken by the length of their real place,
  // so every place that could hold an item is in the set before the item is.
  std::vector<size_t> byPlace(candidates.size());
  std::iota(byPlace.begin(), byPlace.end(), size_t{0});
  std::stable_sort(byPlace.begin(), byPlace.end(), [&](size_t left, size_t right) {
    return candidates[left].place.size() < candidates[right].place.size();
  });
  constexpr size_t none = static_cast<size_t>(-1);
  // Per candidate: itself when kept, the kept candidate holding it when
  // nested, `none` when it repeats an item already taken.
  std::vector<size_t> heldBy(candidates.size(), none);
  std::unordered_map<std::string_view, size_t> keptPlaces;  // place -> candidate
  std::unordered_set<std::string_view> nestedPlaces;
  keptPlaces.reserve(candidates.size());
  // The kept candidate at or above the place, `none` when there is none.
  const auto keptAtOrAbove = [&](std::string_view place) {
    if (const auto same = keptPlaces.find(place); same != keptPlaces.end()) {
      return same->second;
    }
    // Every folder above the place: the text before each "/" ("/" itself
    // for the first one, the root holding every absolute path).
    for (size_t slash = place.find('/'); slash != std::string_view::npos; slash = place.find('/', slash + 1)) {
      const auto above = keptPlaces.find(slash == 0 ? std::string_view("/") : place.substr(0, slash));
      if (above != keptPlaces.end()) {
        return above->second;
      }
    }
    return none;
  };
  for (const size_t index : byPlace) {
    const std::string& place = candidates[index].place;
    const size_t holder = keptAtOrAbove(place);
    if (holder == none) {
      heldBy[index] = index;
      keptPlaces.emplace(place, index);
    } else if (candidates[holder].place != place && nestedPlaces.insert(place).second) {
      heldBy[index] = holder;
    }
  }
  std::vector<size_t> byPath;
  for (size_t index = 0; index < candidates.size(); ++index) {
    if (heldBy[index] == index) {
      byPath.push_back(index);
    }
  }
  std::stable_sort(byPath.begin(), byPath.end(), [&](size_t left, size_t right) {
    return candidates[left].path.size() < candidates[right].path.size();
  });
  CollapsedItems items;
  std::unordered_map<size_t, size_t> keptPosition;  // candidate -> index in `kept`
  items.kept.reserve(byPath.size());
  for (const size_t index : byPath) {
    keptPosition.emplace(index, items.kept.size());
    items.kept.push_back(std::move(candidates[index].path));
  }
  for (size_t index = 0; index < candidates.size(); ++index) {
    if (heldBy[index] != none && heldBy[index] != index) {
      struct stat info {};
      const bool present = ::lstat(candidates[index].path.c_str(), &info) == 0;
      items.nested.push_back({std::move(candidates[index].path), keptPosition.at(heldBy[index]), present});
    }
  }
  return items;
}

std::string noUsableTrashReason() {
  return vorn::vornText("No Trash can be used on this item's volume; nothing was moved.",
                        "Bu öğenin bulunduğu birimde kullanılabilir bir Çöp yok; hiçbir şey taşınmadı.");
}

std::string goneReason() {
  return vorn::vornText("Item no longer exists on disk.", "Öğe artık diskte bulunmuyor.");
}

std::string unreadableRecordReason() {
  return vorn::vornText(
      "This item's record in the Trash (its .trashinfo file, or the info folder holding it) is a link or no plain "
      "file, so it was not read; the item was left in the Trash.",
      "Bu öğenin Çöp Sepetindeki kaydı (.trashinfo dosyası ya da onu tutan info klasörü) bir bağlantı veya düz "
      "dosya değil, bu yüzden okunmadı; öğe Çöp Sepetinde bırakıldı.");
}

std::string movedFolderReason(const std::string& nowAt) {
  return vorn::vornText("Its folder was moved or renamed during the cleanup (the item now lies at " + nowAt +
                            "); it was left in place.",
                        "Klasörü temizlik sırasında taşındı veya yeniden adlandırıldı (öğe artık şurada: " + nowAt +
                            "); yerinde bırakıldı.");
}

// Where `path`, which lies at or under `mount`'s mount point, lies inside
// the file system that `mount` shows.
std::string placeInFileSystem(const MountInfoEntry& mount, const std::string& path) {
  const std::string suffix = mount.mountPoint == "/" ? (path == "/" ? "" : path) : path.substr(mount.mountPoint.size());
  std::string place = (mount.root == "/" ? "" : mount.root) + suffix;
  return place.empty() ? "/" : place;
}

// True when a volume is mounted on a folder inside `resolvedItem`, also where
// the item is reached through a bind mount that does not show that volume:
// mount points are compared by where they lie in their file systems.
bool holdsAMountPoint(const std::string& resolvedItem, const std::vector<MountInfoEntry>& mounts) {
  const MountInfoEntry* holder = nullptr;  // the mount the item is reached through
  for (const MountInfoEntry& mount : mounts) {
    if ((mount.mountPoint == "/" || vorn::pathLiesUnder(resolvedItem, mount.mountPoint)) &&
        (holder == nullptr || mount.mountPoint.size() >= holder->mountPoint.size())) {
      holder = &mount;
    }
  }
  if (holder == nullptr) {
    return false;
  }
  const std::string itemPlace = placeInFileSystem(*holder, resolvedItem);
  for (const MountInfoEntry& mount : mounts) {
    if (&mount == holder) {
      continue;
    }
    const auto parent = std::find_if(mounts.begin(), mounts.end(), [&](const MountInfoEntry& candidate) {
      return candidate.mountId == mount.parentId && &candidate != &mount;
    });
    if (parent == mounts.end() || parent->major != holder->major || parent->minor != holder->minor ||
        !(mount.mountPoint == parent->mountPoint || parent->mountPoint == "/" ||
          vorn::pathLiesUnder(mount.mountPoint, parent->mountPoint))) {
      continue;
    }
    const std::string mountPlace = placeInFileSystem(*parent, mount.mountPoint);
    if (mountPlace == itemPlace || vorn::pathLiesUnder(mountPlace, itemPlace)) {
      return true;
    }
  }
  return false;
}

// A volume mounted inside a folder would travel into the Trash with it, and
// emptying the Trash would then erase that other volume's contents.
std::optional<std::string> mountedVolumeInsideReason(const std::string& resolvedItem) {
  const auto mountPoints = MountTable::current().mountPoints();
  const auto mounts = MountTable::current().entries();
  if (!mountPoints || !mounts) {
    return vorn::vornText("The list of mounted volumes cannot be read; nothing can be deleted until it can.",
                          "Bağlı disk birimlerinin listesi okunamıyor; okunabilene kadar hiçbir şey silinemez.");
  }
  const bool inside = std::any_of(mountPoints->begin(), mountPoints->end(), [&](const std::string& mountPoint) {
    return mountPoint != resolvedItem && vorn::pathLiesUnder(mountPoint, resolvedItem);
  });
  if (inside || holdsAMountPoint(resolvedItem, *mounts)) {
    return vorn::vornText("Another volume is mounted inside this item; it was left in place.",
                          "Bu öğenin içine başka bir disk birimi bağlı; öğe yerinde bırakıldı.");
  }
  return std::nullopt;
}

std::string ignoredReason() {
  return vorn::vornText("This item is on the ignore list; it was left in place.",
                        "Bu öğe yok sayılanlar listesinde; yerinde bırakıldı.");
}

std::string notInATrashReason() {
  return vorn::vornText("The receipt names no item inside a Trash; nothing was moved.",
                        "Makbuz Çöp Sepeti içinde bir öğe göstermiyor; hiçbir şey taşınmadı.");
}

std::string linkedDestinationReason() {
  return vorn::vornText(
      "The original folder is no longer the folder the item was moved from; it was left in the Trash.",
      "Orijinal klasör artık öğenin taşındığı klasör değil; öğe Çöp Sepetinde bırakıldı.");
}

std::string overLongDestinationReason() {
  return vorn::vornText(
      "The original location cannot be reached: its path is longer than the system allows. The item was left in "
      "the Trash and no folder was made.",
      "Orijinal konuma ulaşılamıyor: yolu sistemin izin verdiğinden uzun. Öğe Çöp Sepetinde bırakıldı, hiçbir "
      "klasör oluşturulmadı.");
}

std::string unrestorablePathReason() {
  return vorn::vornText(
      "The item's path is longer than the system allows: it could not be restored from the Trash, so it was left "
      "in place.",
      "Öğenin yolu sistemin izin verdiğinden uzun: Çöp Sepetinden geri yüklenemezdi, bu yüzden yerinde bırakıldı.");
}

std::string unmountedVolumeReason(const std::string& top) {
  return vorn::vornText(
      "The volume that holds this item's Trash is not mounted (" + top + "); mount it again, then restore.",
      "Bu öğenin Çöp Sepetini barındıran birim bağlı değil (" + top + "); yeniden bağlayıp geri yükleyin.");
}

std::string coveredDestinationReason() {
  return vorn::vornText(
      "The original folder now lies on another volume (one is mounted over it); nothing was made, and the item was "
      "left in the Trash.",
      "Orijinal klasör artık başka bir birimde (üzerine bir birim bağlanmış); hiçbir şey oluşturulmadı ve öğe Çöp "
      "Sepetinde bırakıldı.");
}

std::string alreadyInTrashReason() {
  return vorn::vornText("The item is already in the Trash; it was left in place.",
                        "Öğe zaten Çöp Sepetinde; yerinde bırakıldı.");
}

// Why an item cannot be reached: gone, or the system's own reason (a path
// too long to open, no permission, ...).
std::string unreachableReason(int failure) {
  return failure == ENOENT || failure == ENOTDIR ? goneReason() : std::generic_category().message(failure);
}

std::string overwriteReason() {
  return vorn::vornText(
      "An item already exists at the original location — skipped to avoid overwriting.",
      "Orijinal konumda zaten bir öğe var — üzerine yazmamak için atlandı.");
}

// The device of the volume that holds `path`, or of its nearest existing
// folder above it.
std::optional<dev_t> volumeHolding(std::string path) {
  struct stat info {};
  while (::stat(path.c_str(), &info) != 0) {
    if (path.size() <= 1) {
      return std::nullopt;
    }
    path = std::string(vorn::deletingLastPathComponent(path));
  }
  return info.st_dev;
}

// Finds the Trash of an item's volume and moves items there: the home Trash
// for an item on the home Trash's volume (and no other Trash: when the home
// Trash cannot be used, the item stays), else the Trash at the top of the
// item's own mount. No Trash is ever made at the root of the system. A Trash
// is found once per run (found again only while it cannot be used), and its
// "files" and "info" folders are the ones opened then.
class TrashMover {
 public:
  explicit TrashMover(std::string homeTrashDirectory)
      : homeTrashDirectory_(std::move(homeTrashDirectory)), homeVolume_(volumeHolding(homeTrashDirectory_)) {}

  // The Trash an item goes to, or the reason there is none; the item's
  // folder lies at `realFolder` (links resolved).
  std::pair<std::optional<TrashFolder>, std::string> preferredFolder(const std::string& realFolder,
                                                                     const struct stat& itemInfo) {
    std::error_code error;
    std::string damage;  // what is wrong with a damaged Trash, for the user
    std::optional<TrashFolder> folder =
        onHomeVolume(itemInfo) ? homeTrash(error, damage) : volumeTrashFor(realFolder, itemInfo, error, damage);
    if (folder) {
      return {std::move(folder), {}};
    }
    if (!damage.empty()) {
      return {std::nullopt, std::move(damage)};
    }
    return {std::nullopt, error ? error.message() : noUsableTrashReason()};
  }

  // The whole road for one item: each name of its Trash until one is free.
  // The item `name` is moved through its opened folder `itemFolder`;
  // `recordedPath` is where it really lies, which its info file records.
  // The path inside the Trash, or the reason for the failure.
  std::pair<std::optional<std::string>, std::string> move(int itemFolder, const std::string& name,
                                                          const std::string& recordedPath,
                                                          const struct stat& itemInfo) {
    auto [folder, reason] = preferredFolder(std::string(vorn::deletingLastPathComponent(recordedPath)), itemInfo);
    if (!folder) {
      return {std::nullopt, std::move(reason)};
    }
    FreedesktopTrash::MoveResult result =
        FreedesktopTrash::moveIntoTrash(itemFolder, name, recordedPath, *folder, std::chrono::system_clock::now());
    if (result.trashedPath) {
      return {std::move(result.trashedPath), {}};
    }
    if (result.error == std::errc::cross_device_link) {
      return {std::nullopt, noUsableTrashReason()};
    }
    return {std::nullopt, result.error.message()};
  }

 private:
  bool onHomeVolume(const struct stat& itemInfo) const { return homeVolume_ && *homeVolume_ == itemInfo.st_dev; }

  std::optional<TrashFolder> homeTrash(std::error_code& error, std::string& damage) {
    if (!homeTrash_) {
      homeTrash_ = FreedesktopTrash::homeTrash(homeTrashDirectory_, error, &damage);
    }
    return homeTrash_;
  }

  // A volume's Trash, once found, is used for the rest of the run.
  std::optional<TrashFolder> volumeTrashFor(const std::string& realFolder, const struct stat& itemInfo,
                                            std::error_code& error, std::string& damage) {
    const std::string top = MountTable::current().mountPointHolding(realFolder);
    // Nothing is created on a volume the item does not lie on, nor at the
    // root of the system.
    struct stat topInfo {};
    if (top == "/" || ::stat(top.c_str(), &topInfo) != 0 || topInfo.st_dev != itemInfo.st_dev) {
      return std::nullopt;
    }
    if (const auto known = volumeTrashes_.find(top); known != volumeTrashes_.end()) {
      return known->second;
    }
    std::optional<TrashFolder> folder = FreedesktopTrash::volumeTrash(top, ::getuid(), error, &damage);
    if (folder) {
      volumeTrashes_.emplace(top, *folder);
    }
    return folder;
  }

  std::string homeTrashDirectory_;
  std::optional<dev_t> homeVolume_;
  std::optional<TrashFolder> homeTrash_;
  std::map<std::string, TrashFolder> volumeTrashes_;  // by the top of their volume
};

// Items are moved in batches: every item of a batch is checked, measured and
// gets its info file written; the info files are made durable together (one
// flush of their file system); then the items are renamed one by one. An
// info file thus always reaches the disk before its item is moved, at the
// cost of one flush per batch, not per item. A batch keeps its info files
// open until that flush: it holds at most a quarter of the files this
// process may open (256 under the usual limit of 1,024), and never more
// than 1,024, so that a crash leaves few info files without their item.
size_t batchSize() {
  struct rlimit openFiles {};
  if (::getrlimit(RLIMIT_NOFILE, &openFiles) != 0 || openFiles.rlim_cur == RLIM_INFINITY) {
    return 1024;
  }
  return std::clamp<size_t>(static_cast<size_t>(openFiles.rlim_cur / 4), 16, 1024);
}

// The folder of one or more of a run's items, opened once, when the first
// of them is met (the links on the way followed, as its path named it then):
// each of its items is judged, measured and moved through this one
// descriptor, wherever the folder's path leads later, so a folder swapped
// for a link meanwhile cannot redirect anything. The places the folder
// occupies are learnt once as well, and again only when it is found to lie
// elsewhere or the mount table has changed.
class ItemFolder {
 public:
  explicit ItemFolder(ItemParentFolder opened) : opened_(std::move(opened)), openedAt_(realPath()) {}

  int descriptor() const { return opened_.descriptor(); }
  // Where the folder lies now, links resolved; nothing when that cannot be
  // learnt.
  std::optional<std::string> realPath() const { return opened_.resolvedFolderPath(); }
  // Whether the folder, lying at `realPath` now, still lies where it was
  // when its path as given led to it and it was opened.
  bool liesWhereOpened(const std::optional<std::string>& realPath) const {
    return realPath && realPath == openedAt_;
  }

  // The places of its item `name`, the folder lying at `realPath` now.
  ItemPlaces placesOf(const std::optional<std::string>& realPath, const std::string& name) {
    const std::shared_ptr<const std::vector<MountInfoEntry>> mounts = MountTable::current().entries();
    if (!realPath || !mounts || realPath != placesPath_ || mounts != placesMounts_) {
      places_ = ItemPlaces::ofFolder(opened_.descriptor());
      placesPath_ = mounts ? realPath : std::nullopt;
      placesMounts_ = mounts;
    }
    return ItemPlaces::ofEntry(places_, opened_.descriptor(), name);
  }

 private:
  ItemParentFolder opened_;  // named after the first item met in it
  std::optional<std::string> openedAt_;
  ItemPlaces places_;
  // Where the folder lay and the mount table it was seen with when its
  // places were learnt; nothing before.
  std::optional<std::string> placesPath_;
  std::shared_ptr<const std::vector<MountInfoEntry>> placesMounts_;
};

// The folders of a run's items opened so far, by the path that named them.
// Up to half a batch of them stay open here (a pending move holds on to its
// own), so that a batch never runs short of descriptors.
class ItemFolders {
 public:
  explicit ItemFolders(size_t batchLimit) : limit_(std::max<size_t>(batchLimit / 2, 1)) {}

  // The folder of `item` (absolute, standardised) opened earlier in the
  // run, or null.
  std::shared_ptr<ItemFolder> find(const std::string& item) const {
    const auto known = folders_.find(std::string(vorn::deletingLastPathComponent(item)));
    return known != folders_.end() ? known->second : nullptr;
  }

  // Opens the folder of `item` (the links on the way followed); null with
  // errno set when it cannot be opened.
  std::shared_ptr<ItemFolder> open(const std::string& item) {
    std::optional<ItemParentFolder> opened = ItemParentFolder::open(item);
    if (!opened) {
      return nullptr;
    }
    if (folders_.size() >= limit_) {
      folders_.clear();
    }
    auto folder = std::make_shared<ItemFolder>(std::move(*opened));
    folders_.insert_or_assign(std::string(vorn::deletingLastPathComponent(item)), folder);
    return folder;
  }

 private:
  size_t limit_;
  std::unordered_map<std::string, std::shared_ptr<ItemFolder>> folders_;
};

using ItemResult = std::variant<std::monostate, TrashedItemRecord, CleanupFailure>;

struct PendingMove {
  size_t slot;  // of the item's result in the batch
  std::string item;
  std::shared_ptr<ItemFolder> folder;  // the move goes through the folder that was judged
  std::string name;          // the item's in that folder
  std::string resolvedItem;  // where the item really lay when it was judged
  // What its receipt names: the item as given while its folder lies where
  // that path led, else where it really lay (as its info file says), so
  // that the receipt leads back to it.
  std::string receiptPath;
  struct stat info;
  int64_t size;  // without the files that have other names
  // The names of files with other names that the item holds (or is): their
  // bytes count with the move that takes their last name.
  std::vector<BulkDirectoryReader::LinkedFileName> linkedNames;
  // The extents its files share with others (copies by reference): they
  // count with the move that takes their last holder.
  std::vector<SharedExtent> sharedExtents;
  FreedesktopTrash::TrashReservation reservation;
  uint64_t ignoreListGeneration;  // of the list the item was tested against
};

// Why a pending item must not be moved after all: it no longer lies where
// it was judged (or is another item now), or a volume has been mounted
// inside it since.
std::optional<std::string> changedSinceCheck(const PendingMove& move) {
  const std::optional<std::string> folder = move.folder->realPath();
  struct stat info {};
  if (!folder || ::fstatat(move.folder->descriptor(), move.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
      info.st_dev != move.info.st_dev || info.st_ino != move.info.st_ino) {
    return goneReason();
  }
  // Still there, in its folder that lies elsewhere now: its info file
  // would name the place it no longer has.
  if (std::string nowAt = vorn::appendingPathComponent(*folder, move.name); nowAt != move.resolvedItem) {
    return movedFolderReason(nowAt);
  }
  return mountedVolumeInsideReason(move.resolvedItem);
}

}  // namespace

SafeTrashExecutor::SafeTrashExecutor(std::string homeDirectory)
    : SafeTrashExecutor(std::move(homeDirectory), FreedesktopTrash::defaultHomeTrashDirectory()) {}

SafeTrashExecutor::SafeTrashExecutor(std::string homeDirectory, std::string homeTrashDirectory)
    : homeDirectory(std::move(homeDirectory)),
      homeTrashDirectory(std::move(homeTrashDirectory)),
      ignoreListFile(IgnoreListStore::defaultFileURL().string()) {}

CleanupOutcome SafeTrashExecutor::trashItems(const std::vector<std::string>& urls,
                                             const vorn::CancellationToken& cancellation,
                                             const ProgressCallback& onProgress, const MovedCallback& onMoved,
                                             const std::vector<KnownHolder>& staying) const {
  const std::string homeTrashRoot = withResolvedFolder(vorn::standardizedPath(homeTrashDirectory, homeDirectory));
  CleanupOutcome outcome;
  const size_t batchLimit = batchSize();
  TrashMover mover(homeTrashDirectory);
  std::vector<ItemResult> results;  // of the current batch, in item order
  std::vector<PendingMove> pending;
  ItemFolders folders(batchLimit);
  // Read when the run starts, and looked at again right before each move:
  // read again whenever its file has changed, and then every item of the
  // batch not moved yet is tested anew.
  IgnoredPlaces ignored(ignoreListFile);
  // The protected places are read once per run; every item is still judged
  // against them on its own.
  const SIPProtectedPathGuard::PreparedGuard guard = SIPProtectedPathGuard::prepare(homeDirectory);
  // The ignore list is the user's word: an item on it, reached through a
  // link to something on it, or lying in a place on it by another path,
  // stays wherever the request came from.
  const auto isIgnored = [&](const std::string& item, const std::string& resolvedItem, const ItemPlaces& places) {
    return ignored.isIgnored(item, places) || ignored.listsPath(resolvedItem);
  };
  // A file with other names (hard links) frees nothing while one of them
  // stays outside a Trash, whether it is named itself or lies in a folder:
  // its bytes count with the move that takes the last of them, in this run
  // or, when earlier runs took the others, in the run that takes the last.
  LinkedFileRelease linkedFiles(namesInTrashOf(homeTrashRoot));
  if (!staying.empty()) {
    // The data the items share with files known to stay outside them stays.
    std::vector<std::string> items;
    for (const std::string& url : urls) {
      items.push_back(vorn::standardizedPath(url));
    }
    for (const KnownHolder& holder : staying) {
      const std::string path = vorn::standardizedPath(holder.path);
      if (std::none_of(items.begin(), items.end(),
                       [&](const std::string& item) { return vorn::pathLiesUnder(path, item); })) {
        linkedFiles.keep(holder.extents);
      }
    }
  }
  const auto reclaimedBy = [&](const PendingMove& move) -> int64_t {
    return saturatingAdd(move.size, linkedFiles.release(move.linkedNames, move.sharedExtents));
  };

  // Per item of the round: whether it went to the Trash. A batch's results
  // are those of the round's items from `batchStart` on.
  std::vector<bool> moved;
  size_t batchStart = 0;
  const auto finishBatch = [&] {
    std::vector<FreedesktopTrash::TrashReservation*> reservations;
    for (PendingMove& move : pending) {
      reservations.push_back(&move.reservation);
    }
    const std::vector<std::error_code> flushErrors = FreedesktopTrash::flushReservations(reservations);
    for (size_t index = 0; index < pending.size(); ++index) {
      PendingMove& move = pending[index];
      if (flushErrors[index]) {
        FreedesktopTrash::releaseReservation(move.reservation);
        results[move.slot] = CleanupFailure{move.item, flushErrors[index].message(), false};
        continue;
      }
      // The moves of this batch before this one (or anyone else) may have
      // carried the item away, e.g. inside a folder reached through a link:
      // only the item still lying where it was judged is moved.
      if (std::optional<std::string> refusal = changedSinceCheck(move)) {
        FreedesktopTrash::releaseReservation(move.reservation);
        results[move.slot] = CleanupFailure{move.item, std::move(*refusal), false};
        continue;
      }
      // An entry added to the ignore list since the item was tested counts.
      ignored.refresh();
      if (ignored.generation() != move.ignoreListGeneration &&
          isIgnored(move.item, move.resolvedItem,
                    move.folder->placesOf(std::string(vorn::deletingLastPathComponent(move.resolvedItem)),
                                          move.name))) {
        FreedesktopTrash::releaseReservation(move.reservation);
        results[move.slot] = CleanupFailure{move.item, ignoredReason(), false};
        continue;
      }
      FreedesktopTrash::MoveResult moved =
          FreedesktopTrash::completeMove(move.folder->descriptor(), move.name, move.reservation);
      if (!moved.trashedPath &&
          (moved.error == std::errc::file_exists || moved.error == std::errc::cross_device_link)) {
        // A name taken behind the reservation, or a mount crossed: the
        // item's own road tries the next names and the next Trash.
        auto [trashedPath, reason] = mover.move(move.folder->descriptor(), move.name, move.resolvedItem, move.info);
        if (!trashedPath) {
          results[move.slot] = CleanupFailure{move.item, std::move(reason), false};
          continue;
        }
        moved.trashedPath = std::move(trashedPath);
      }
      if (!moved.trashedPath) {
        results[move.slot] = CleanupFailure{move.item, moved.error.message(), false};
        continue;
      }
      results[move.slot] = TrashedItemRecord{move.receiptPath, std::move(moved.trashedPath), reclaimedBy(move)};
    }
    const size_t movedBefore = outcome.trashedItems.size();
    for (ItemResult& result : results) {
      if (auto* receipt = std::get_if<TrashedItemRecord>(&result)) {
        moved[batchStart] = true;
        outcome.reclaimedBytes += receipt->reclaimedBytes;
        outcome.trashedItems.push_back(std::move(*receipt));
      } else if (auto* failure = std::get_if<CleanupFailure>(&result)) {
        outcome.failures.push_back(std::move(*failure));
      }
      ++batchStart;
    }
    results.clear();
    pending.clear();
    if (onMoved && outcome.trashedItems.size() > movedBefore) {
      onMoved(std::span<const TrashedItemRecord>(outcome.trashedItems).subspan(movedBefore));
    }
  };

  // Judges one item, and reserves its name in a Trash or records why it
  // stays; the moves are made batch by batch.
  const auto take = [&](const std::string& item) {
    const std::string name(vorn::lastPathComponent(item));
    // The folder is opened once, by the first of its items, and each item
    // is judged again by the place that folder really has; the move goes
    // through it, so a folder swapped for a link since cannot redirect it.
    std::shared_ptr<ItemFolder> folder = folders.find(item);
    const bool firstOfItsFolder = folder == nullptr;
    if (firstOfItsFolder) {
      // The first look judges the path; the places the item occupies are
      // judged through its folder once that is open.
      const PathSafetyResult verdict = SIPProtectedPathGuard::validate(item, ItemPlaces{}, guard);
      if (!verdict.isAllowed()) {
        results.emplace_back(CleanupFailure{item, verdict.reason(), true});
        return;
      }
      folder = folders.open(item);
      if (folder == nullptr) {
        const int failure = errno;
        if (const std::optional<PathSafetyResult> refusal = SIPProtectedPathGuard::refusalOfUnopenedFolder(failure)) {
          results.emplace_back(CleanupFailure{item, refusal->reason(), true});
        } else {
          results.emplace_back(CleanupFailure{item, unreachableReason(failure), false});
        }
        return;
      }
    }
    const std::optional<std::string> realFolder = folder->realPath();
    std::optional<std::string> resolvedItem =
        realFolder ? std::optional<std::string>(vorn::appendingPathComponent(*realFolder, name)) : std::nullopt;
    // No link following: a dangling symbolic link is an item of its own and can be trashed.
    struct stat info {};
    const bool present = ::fstatat(folder->descriptor(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    const ItemPlaces places = folder->placesOf(realFolder, name);
    const PathSafetyResult opened =
        firstOfItsFolder
            ? SIPProtectedPathGuard::validateOpenedItem(item, resolvedItem, places, guard)
            : SIPProtectedPathGuard::validateItemOfOpenedFolder(item, resolvedItem, present && S_ISLNK(info.st_mode),
                                                                places, guard);
    if (!opened.isAllowed()) {
      results.emplace_back(CleanupFailure{item, opened.reason(), true});
      return;
    }
    if (!resolvedItem || !present) {
      results.emplace_back(CleanupFailure{item, goneReason(), false});
      return;
    }
    // Against the list as last read: it is looked at again before the move.
    if (isIgnored(item, *resolvedItem, places)) {
      results.emplace_back(CleanupFailure{item, ignoredReason(), false});
      return;
    }
    // Restore puts an item back by its recorded path, reached from the root:
    // what it could never reach is not taken away in the first place.
    if (ItemParentFolder::exceedsPathLimits(item) || ItemParentFolder::exceedsPathLimits(*resolvedItem)) {
      results.emplace_back(CleanupFailure{item, unrestorablePathReason(), false});
      return;
    }
    // Moving an item from a Trash into a Trash would lose the record of
    // where it came from, and an info file moved away orphans its item.
    if (FreedesktopTrash::liesInsideATrash(*resolvedItem, homeTrashRoot)) {
      results.emplace_back(CleanupFailure{item, alreadyInTrashReason(), false});
      return;
    }
    if (std::optional<std::string> refusal = mountedVolumeInsideReason(*resolvedItem)) {
      results.emplace_back(CleanupFailure{item, std::move(*refusal), false});
      return;
    }
    std::vector<BulkDirectoryReader::LinkedFileName> linkedNames;
    DirectorySizeSummary measured = BulkDirectoryReader::measureSize(item, info, linkedNames);
    // What the item frees: the blocks it takes, its folders' own with its
    // files' (a sparse file of no blocks frees nothing, however long it is).
    const int64_t size = saturatingAdd(measured.allocatedSize, measured.folderBytes);
    auto [trash, reason] = mover.preferredFolder(*realFolder, info);
    if (!trash) {
      results.emplace_back(CleanupFailure{item, std::move(reason), false});
      return;
    }
    std::error_code error;
    std::optional<FreedesktopTrash::TrashReservation> reservation =
        FreedesktopTrash::reserveName(*resolvedItem, *trash, std::chrono::system_clock::now(), 1, error);
    if (!reservation) {
      results.emplace_back(CleanupFailure{item, error.message(), false});
      return;
    }
    results.emplace_back(std::monostate{});
    std::string receiptPath = folder->liesWhereOpened(realFolder) ? item : *resolvedItem;
    pending.push_back({results.size() - 1, item, std::move(folder), name, std::move(*resolvedItem),
                       std::move(receiptPath), info, size, std::move(linkedNames),
                       std::move(measured.sharedExtents), std::move(*reservation), ignored.generation()});
    if (pending.size() == batchLimit) {
      finishBatch();
    }
  };

  // Outer items first; an item inside one of them goes with it. Where the
  // outer item stays (refused, ignored, not movable), each item inside it
  // is judged on its own in the next round, so every item asked for gets
  // its own outcome. The total grows by each round's items.
  CollapsedItems round = collapseNestedPaths(urls, homeDirectory);
  int position = 0;
  int total = 0;
  while (!round.kept.empty()) {
    total += static_cast<int>(round.kept.size());
    moved.assign(round.kept.size(), false);
    batchStart = 0;
    for (const std::string& item : round.kept) {
      if (cancellation.isCancelled()) {
        finishBatch();
        outcome.failures.push_back(
            {item, vorn::vornText("Cancelled before processing.", "İşlem başlamadan iptal edildi."), false});
        return outcome;
      }
      ++position;
      if (onProgress) {
        onProgress(position, total, item);
      }
      take(item);
    }
    finishBatch();
    std::vector<std::string> judgedAlone;
    for (CollapsedItems::Nested& nested : round.nested) {
      // One that was not there went nowhere: judged on its own, it is
      // reported missing.
      if (moved[nested.holder] && nested.present) {
        outcome.removedWithFolder.push_back({std::move(nested.path), round.kept[nested.holder]});
      } else {
        judgedAlone.push_back(std::move(nested.path));
      }
    }
    round = judgedAlone.empty() ? CollapsedItems{} : collapseNestedPaths(judgedAlone, homeDirectory);
  }
  return outcome;
}

int64_t SafeTrashExecutor::bytesFreedByMoving(const std::vector<std::string>& urls,
                                              const vorn::CancellationToken& cancellation) const {
  return figureOfMoving(urls, cancellation).bytes;
}

SafeTrashExecutor::MoveFigure SafeTrashExecutor::figureOfMoving(const std::vector<std::string>& urls,
                                                                const vorn::CancellationToken& cancellation) const {
  return figureOfRemoving(urls, {}, cancellation);
}

SafeTrashExecutor::MoveFigure SafeTrashExecutor::figureOfRemoving(const std::vector<std::string>& moved,
                                                                  const std::vector<std::string>& removedForGood,
                                                                  const vorn::CancellationToken& cancellation,
                                                                  const std::vector<KnownHolder>& staying) const {
  const std::string homeTrashRoot = withResolvedFolder(vorn::standardizedPath(homeTrashDirectory, homeDirectory));
  // Before the move none of these names lies in a Trash: every name a
  // Trash holds is gone from the user's view already.
  TrashedNames trashed(homeTrashRoot);
  RemovalTally removal;
  MoveFigure figure;
  const auto measureEach = [&](const std::vector<std::string>& urls, bool forGood) {
    for (const std::string& item : collapseNestedPaths(urls, homeDirectory).kept) {
      if (cancellation.isCancelled()) {
        return;
      }
      struct stat info {};
      // A move takes nothing from a Trash (it refuses the item); what is
      // deleted for good lies in one.
      if (::lstat(item.c_str(), &info) != 0 ||
          FreedesktopTrash::liesInsideATrash(withResolvedFolder(item), homeTrashRoot) != forGood) {
        continue;
      }
      DirectorySizeSummary measured;
      PlaceBlocks place = RemovalFigure::measure(item, info, cancellation, &measured);
      if (forGood) {
        RemovalFigure::markNamesInTrash(place);
        // An entry of another volume's Trash goes with the record of where it
        // came from, which frees its blocks too.
        const std::optional<std::string> record = FreedesktopTrash::infoFileForTrashedItem(item);
        struct stat recordInfo {};
        if (record && !vorn::pathLiesUnder(withResolvedFolder(item), homeTrashRoot) &&
            ::lstat(record->c_str(), &recordInfo) == 0 && S_ISREG(recordInfo.st_mode)) {
          PlaceBlocks recordBlocks = RemovalFigure::measure(*record, recordInfo, cancellation);
          RemovalFigure::markNamesInTrash(recordBlocks);
          removal.add(recordBlocks);
        }
      } else {
        RemovalFigure::countNamesInTrash(place, trashed.count());
      }
      removal.add(place);
      if (std::optional<UnreadablePlace> unread = UnreadablePlaceNotes::measuredPlace(item, measured)) {
        // Named where the walk could not read: the places inside a folder
        // read in part, the item itself only where nothing inside says.
        std::vector<UnreadablePlace> inside = S_ISDIR(info.st_mode) && measured.skippedEntries > 0
                                                  ? UnreadablePlaceNotes::placesInside(item, 100, cancellation)
                                                  : std::vector<UnreadablePlace>{};
        if (inside.empty()) {
          figure.unreadable.push_back(std::move(*unread));
        } else {
          figure.unreadable.insert(figure.unreadable.end(), std::make_move_iterator(inside.begin()),
                                   std::make_move_iterator(inside.end()));
        }
      }
    }
  };
  measureEach(moved, false);
  measureEach(removedForGood, true);
  if (cancellation.isCancelled()) {
    return {};
  }
  std::vector<std::string> places;
  for (const std::vector<std::string>* urls : {&moved, &removedForGood}) {
    for (const std::string& url : *urls) {
      places.push_back(vorn::standardizedPath(url));
    }
  }
  RemovalFigure::keepHoldersOutside(removal, staying, places);
  figure.bytes = removal.bytes();
  figure.filesKeptElsewhere = removal.filesKeptByOtherNames() + removal.filesSharingDataKeptElsewhere();
  figure.filesSharingDataCountedOnce = removal.filesSharingDataCountedOnce();
  return figure;
}

RestoreOutcome SafeTrashExecutor::restoreItems(const std::vector<TrashedItemRecord>& receipts,
                                               const vorn::CancellationToken& cancellation) const {
  RestoreOutcome outcome;
  const std::string homeTrashRoot = withResolvedFolder(vorn::standardizedPath(homeTrashDirectory, homeDirectory));
  const SIPProtectedPathGuard::PreparedGuard guard = SIPProtectedPathGuard::prepare(homeDirectory);
  // The "info" folder of each Trash restored from, opened once, beside the
  // "files" folder the items leave through (known by its identity); null
  // where it cannot be opened (missing, or a link): no record is read or
  // removed through anything else.
  std::map<PlaceIdentity, std::shared_ptr<const RemovalFolder>> infoFolders;
  const auto infoFolderOf = [&](const ItemParentFolder& source) -> const RemovalFolder* {
    struct stat files {};
    if (::fstat(source.descriptor(), &files) != 0) {
      return nullptr;
    }
    auto [known, added] = infoFolders.try_emplace(PlaceIdentity{files.st_dev, files.st_ino});
    if (added) {
      const std::optional<std::string> filesPath = source.resolvedFolderPath();
      std::optional<RemovalFolder> info =
          filesPath ? FreedesktopTrash::infoFolderBeside(source.descriptor(), *filesPath) : std::nullopt;
      if (info) {
        known->second = std::make_shared<const RemovalFolder>(std::move(*info));
      }
    }
    return known->second.get();
  };
  for (const TrashedItemRecord& receipt : receipts) {
    if (cancellation.isCancelled()) {
      break;
    }
    if (!receipt.resultingTrashURL) {
      outcome.failures.push_back({receipt.originalURL,
                                  vorn::vornText("Trash path was not recorded for this item.",
                                                 "Bu öğe için Çöp yolu kaydedilmedi."),
                                  false});
      continue;
    }
    // The item leaves through its Trash folder opened once: only an item
    // that really lies inside a Trash is taken (the receipts are a file the
    // user can edit).
    const std::string trashed = vorn::standardizedPath(*receipt.resultingTrashURL, homeDirectory);
    const auto noLongerInTrash = [&] {
      // A volume that is not mounted may still hold the item.
      if (const std::optional<std::string> top = FreedesktopTrash::unmountedVolumeOfTrashedItem(trashed)) {
        outcome.failures.push_back({receipt.originalURL, unmountedVolumeReason(*top), false});
        return;
      }
      outcome.failures.push_back(
          {receipt.originalURL,
           vorn::vornText("Item is no longer in Trash (Trash may have been emptied).",
                          "Öğe artık Çöp Sepetinde değil (Çöp boşaltılmış olabilir)."),
           false});
    };
    std::optional<ItemParentFolder> source = ItemParentFolder::open(trashed);
    const std::optional<std::string> realTrashed = source ? source->resolvedItemPath() : std::nullopt;
    struct stat info {};
    if (!realTrashed ||
        ::fstatat(source->descriptor(), source->name().c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      noLongerInTrash();
      continue;
    }
    if (!FreedesktopTrash::isTrashedItem(*realTrashed, homeTrashRoot)) {
      outcome.failures.push_back({receipt.originalURL, notInATrashReason(), false});
      continue;
    }
    const std::string original = vorn::standardizedPath(receipt.originalURL, homeDirectory);
    // The Trash may have been emptied elsewhere and the name taken again by
    // another item: only the item whose info file names this receipt's
    // original place is ours to move, and that info file its only record.
    // The info file names where the item really lay; a receipt that named it
    // through a link still leads there, as long as the link does.
    const RemovalFolder* infoFolder = infoFolderOf(*source);
    std::error_code recordError;
    const std::optional<std::string> recorded =
        infoFolder != nullptr ? FreedesktopTrash::recordedOriginalPath(*infoFolder, *realTrashed, &recordError)
                              : std::nullopt;
    // A record that is a link, or no plain file, or that lies in an "info"
    // folder that is a link, is never read: say so rather than blame the item.
    struct stat infoFolderInfo {};
    const bool infoFolderIsNoFolder =
        infoFolder == nullptr &&
        ::fstatat(source->descriptor(), "../info", &infoFolderInfo, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISDIR(infoFolderInfo.st_mode);
    if (infoFolderIsNoFolder || recordError == std::errc::too_many_symbolic_link_levels ||
        recordError == std::errc::operation_not_supported || recordError == std::errc::is_a_directory) {
      outcome.failures.push_back({receipt.originalURL, unreadableRecordReason(), false});
      continue;
    }
    const std::string destination = recorded ? vorn::standardizedPath(*recorded, homeDirectory) : std::string();
    if (destination.empty() || destination.front() != '/' ||
        (destination != original && destination != withResolvedFolder(original))) {
      outcome.failures.push_back(
          {receipt.originalURL,
           vorn::vornText("The item in the Trash is no longer the one that was moved there.",
                          "Çöp Sepetindeki öğe artık oraya taşınmış olan öğe değil."),
           false});
      continue;
    }
    // Every destination is judged before anything is made or moved.
    if (const PathSafetyResult verdict = SIPProtectedPathGuard::validate(destination, guard);
        !verdict.isAllowed()) {
      outcome.failures.push_back({destination, verdict.reason(), true});
      continue;
    }
    if (::lstat(destination.c_str(), &info) == 0) {
      outcome.failures.push_back({destination, overwriteReason(), false});
      continue;
    }
    // The item goes back into the very folder it was moved from, reached
    // from the root without following a link and made where it is missing:
    // a folder on the way swapped for a link (a shared folder's owner can do
    // that) leads nowhere, and nothing is made through one.
    // A rename cannot leave the item's mount: where another volume now
    // covers the way back, nothing is made.
    std::optional<ItemParentFolder> folder =
        ItemParentFolder::openWithoutLinks(destination, true, mountOf(source->descriptor(), source->name().c_str()));
    if (!folder) {
      const int failure = errno;
      if (failure == EXDEV) {
        outcome.failures.push_back({destination, coveredDestinationReason(), false});
      } else if (failure == ENOTDIR || failure == ELOOP) {
        outcome.failures.push_back({destination, linkedDestinationReason(), true});
      } else if (failure == ENAMETOOLONG) {
        outcome.failures.push_back({destination, overLongDestinationReason(), false});
      } else {
        outcome.failures.push_back({destination, std::generic_category().message(failure), false});
      }
      continue;
    }
    if (folder->resolvedItemPath() != destination) {
      outcome.failures.push_back({destination, linkedDestinationReason(), true});
      continue;
    }
    // Never replaces: something that appeared since the check above wins.
    if (NoReplaceRename::current().move(source->descriptor(), source->name().c_str(), folder->descriptor(),
                                        folder->name().c_str()) != 0) {
      const int failure = errno;
      outcome.failures.push_back(
          {destination, failure == EEXIST ? overwriteReason() : std::generic_category().message(failure), false});
      continue;
    }
    // Its record goes from the info folder it was read in.
    ::unlinkat(infoFolder->descriptor(), FreedesktopTrash::infoFileName(source->name()).c_str(), 0);
    outcome.restoredBytes += receipt.reclaimedBytes;
    outcome.restoredItems.push_back(receipt);
  }
  return outcome;
}

}  // namespace sorvik
