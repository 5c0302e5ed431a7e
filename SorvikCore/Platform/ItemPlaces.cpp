#include "SorvikCore/Platform/ItemPlaces.h"

#include "SorvikCore/Platform/MountTable.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/ResolvedPath.h"
#include "VornKit/Utilities/UniqueDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>

namespace sorvik {
namespace {

// A chain longer than any path can be means a file system that lies about
// its "..": the walk stops there.
constexpr size_t deepestChain = 4096;

// Overlays whose layers lie on overlays, each placed through the next: as
// deep as the kernel stacks them, and no deeper.
constexpr int deepestLayers = 8;
thread_local int layersPlaced = 0;

struct SeenPlace {
  ItemPlaces::Place place;
  std::optional<uint64_t> mountId;  // the mount it was seen on, where the kernel tells
};

std::optional<SeenPlace> placeAt(int folder, const char* name, int flags) {
  struct statx info {};
  if (::statx(folder, name, flags | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_INO | STATX_MNT_ID, &info) != 0) {
    return std::nullopt;
  }
  SeenPlace seen;
  seen.place.identity = {makedev(info.stx_dev_major, info.stx_dev_minor), static_cast<ino_t>(info.stx_ino)};
  seen.place.isMountRoot = (info.stx_attributes & info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0;
  if ((info.stx_mask & STATX_MNT_ID) != 0) {
    seen.mountId = info.stx_mnt_id;
  }
  return seen;
}

// One climb from an item up to the root, by every path the places have.
// The item lies in the folder open as `anchor` under `anchorName` (the
// folder itself when that is empty; no item's folder at all when `anchor`
// is -1): on an overlay, its path below the overlay's root leads to its
// counterparts in the layers.
class Climb {
 public:
  Climb(ItemPlaces& result, int anchor, std::string anchorName)
      : result_(result), places_(result.places), anchor_(anchor), anchorName_(std::move(anchorName)) {}

  // The folder at `descriptor` and every folder above it, by "..", which at
  // the root leads to the root itself.
  void folders(int descriptor, bool pastAMountRoot, bool firstHoldsItem) {
    vorn::UniqueDescriptor folder(::openat(descriptor, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::optional<PlaceIdentity> previous;
    bool holdsItem = firstHoldsItem;
    while (folder.get() >= 0 && places_.size() < deepestChain) {
      std::optional<SeenPlace> seen = placeAt(folder.get(), "", AT_EMPTY_PATH);
      if (!seen || seen->place.identity == previous) {
        return;  // ".." of the root
      }
      previous = seen->place.identity;
      seen->place.pastAMountRoot = pastAMountRoot;
      seen->place.holdsItem = holdsItem;
      holdsItem = false;
      places_.push_back(seen->place);
      if (seen->place.isMountRoot) {
        mountRoot(*seen, pastAMountRoot, false);
        pastAMountRoot = true;
      }
      folder.reset(::openat(folder.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
  }

  // What lies beyond the root of a mount met on the climb: the folders that
  // hold a bind mount's folder on its own file system, and an overlay's
  // layers.
  void mountRoot(const SeenPlace& root, bool pastAMountRoot, bool holdsItem) {
    // The first mount root met is the root of the mount the item lies on.
    const bool itemsOwnMount = !mountRootMet_;
    mountRootMet_ = true;
    aboveMountRoot(root, pastAMountRoot, holdsItem);
    overlayLayers(root, itemsOwnMount);
  }

 private:
  // When `root` is the root of a mount that shows a folder from inside its
  // file system, the folders that hold that folder there and every folder
  // above them, reached through the mount of the same file system that
  // shows the most of it (or, when that one cannot be passed, the next).
  // The places of `root` itself are the caller's; those climbed here lie on
  // its file system, so `pastAMountRoot` goes on as it was below it.
  void aboveMountRoot(const SeenPlace& root, bool pastAMountRoot, bool holdsItem) {
    if (!root.mountId || !climbedAbove_.insert(root.place.identity).second) {
      return;
    }
    const MountInfoEntry* own = mountOf(root);
    if (own == nullptr || own->root.empty() || own->root.front() != '/' || own->root == "/") {
      return;  // the whole file system, or a mount the table no longer lists
    }
    std::vector<const MountInfoEntry*> wider;
    for (const MountInfoEntry& mount : *mounts_) {
      if (mount.major == own->major && mount.minor == own->minor && mount.root != own->root &&
          vorn::pathLiesUnder(own->root, mount.root)) {
        wider.push_back(&mount);
      }
    }
    std::stable_sort(wider.begin(), wider.end(), [](const MountInfoEntry* left, const MountInfoEntry* right) {
      return left->root.size() < right->root.size();
    });
    for (const MountInfoEntry* mount : wider) {
      const std::string_view inside = std::string_view(own->root).substr(mount->root == "/" ? 0 : mount->root.size());
      const std::string path = vorn::standardizedPath(mount->mountPoint + std::string(inside), {});
      const std::string folderPath(vorn::deletingLastPathComponent(path));
      const vorn::UniqueDescriptor folder(::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (folder.get() < 0) {
        continue;
      }
      // Another mount over the way leads elsewhere: only the place met
      // itself proves the path.
      const std::optional<SeenPlace> found =
          placeAt(folder.get(), std::string(vorn::lastPathComponent(path)).c_str(), 0);
      if (found && found->place.identity == root.place.identity) {
        folders(folder.get(), pastAMountRoot, holdsItem);
        return;
      }
    }
  }

  // When `root` is the root of an overlay, the places its layers give. On
  // the item's own mount, the item's counterpart in each layer (its path
  // below the mount's root, below the layer's folder) with every folder
  // above it: the counterpart that exists is the item itself. An overlay
  // met further up holds the item's folders as a whole: its layers' folders
  // that it shows, with every folder above them.
  void overlayLayers(const SeenPlace& root, bool itemsOwnMount) {
    const MountInfoEntry* mount = mountOf(root);
    if (mount == nullptr || !overlaidRoots_.insert(root.place.identity).second) {
      return;
    }
    const std::optional<std::vector<std::string>> layers = overlayLayerFolders(*mount);
    if (!layers) {
      return;
    }
    if (layers->empty() || layersPlaced >= deepestLayers) {
      result_.layersUnknown = true;
      return;
    }
    const std::optional<std::string> below = itemsOwnMount ? itemPathBelow(*mount) : std::nullopt;
    for (const std::string& layer : *layers) {
      // A relative layer was given against the folder its mount was made
      // in, which nothing tells.
      if (layer.front() != '/') {
        result_.layersUnknown = true;
        continue;
      }
      std::string counterpart = layer;
      while (counterpart.size() > 1 && counterpart.back() == '/') {
        counterpart.pop_back();
      }
      if (mount->root != "/") {
        counterpart += mount->root;
      }
      counterpart += below.value_or(std::string());
      ++layersPlaced;
      ItemPlaces placed = ItemPlaces::of(counterpart);
      --layersPlaced;
      result_.layersUnknown = result_.layersUnknown || placed.layersUnknown;
      if (!below) {
        // The layer's folder holds the item's folders: none of its places is
        // the item, nor its holder.
        for (ItemPlaces::Place& place : placed.places) {
          place.holdsItem = false;
          places_.push_back(place);
        }
        continue;
      }
      if (placed.itemExists && !placed.places.empty()) {
        placed.places.front().isItemInLayer = true;
      }
      places_.insert(places_.end(), placed.places.begin(), placed.places.end());
      result_.layerPaths.push_back(std::move(counterpart));
      result_.layerPaths.insert(result_.layerPaths.end(), placed.layerPaths.begin(), placed.layerPaths.end());
    }
  }

  // The item's path below the root of `mount`, which shows it ("" for the
  // root itself); nothing when the kernel names the item's folder elsewhere.
  std::optional<std::string> itemPathBelow(const MountInfoEntry& mount) const {
    if (anchor_ < 0) {
      return std::nullopt;
    }
    std::optional<std::string> path = vorn::descriptorPath(anchor_);
    if (!path) {
      return std::nullopt;
    }
    if (!anchorName_.empty()) {
      path = vorn::appendingPathComponent(*path, anchorName_);
    }
    if (!vorn::pathLiesUnder(*path, mount.mountPoint)) {
      return std::nullopt;
    }
    return mount.mountPoint == "/" ? *path : path->substr(mount.mountPoint.size());
  }

  // The mount the root `root` was seen on, where the table lists it.
  const MountInfoEntry* mountOf(const SeenPlace& root) {
    if (!root.mountId || !readMounts()) {
      return nullptr;
    }
    const auto own = std::find_if(mounts_->begin(), mounts_->end(), [&](const MountInfoEntry& mount) {
      return static_cast<uint64_t>(mount.mountId) == *root.mountId;
    });
    return own != mounts_->end() ? &*own : nullptr;
  }

  bool readMounts() {
    if (!mountsRead_) {
      mountsRead_ = true;
      mounts_ = MountTable::current().entries();
    }
    return mounts_ != nullptr;
  }

  ItemPlaces& result_;
  std::vector<ItemPlaces::Place>& places_;
  int anchor_;
  std::string anchorName_;
  bool mountRootMet_ = false;
  // The mount roots whose folders above have been climbed, and the
  // overlays whose layers have been placed: each once.
  std::set<PlaceIdentity> climbedAbove_;
  std::set<PlaceIdentity> overlaidRoots_;
  bool mountsRead_ = false;
  std::shared_ptr<const std::vector<MountInfoEntry>> mounts_;
};

// The item itself, and what lies beyond it when it is the root of a mount;
// false when it cannot be seen.
bool addItem(Climb& climb, std::vector<ItemPlaces::Place>& places, int folderDescriptor, const std::string& name) {
  const std::optional<SeenPlace> item = placeAt(folderDescriptor, name.c_str(), 0);
  if (!item) {
    return false;
  }
  places.push_back(item->place);
  if (item->place.isMountRoot) {
    climb.mountRoot(*item, false, true);
  }
  return true;
}

}  // namespace

std::optional<PlaceIdentity> placeIdentity(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return std::nullopt;
  }
  return PlaceIdentity{info.st_dev, info.st_ino};
}

ItemPlaces ItemPlaces::of(int folderDescriptor, const std::string& name) {
  ItemPlaces result;
  result.reachesItemFolder = true;
  Climb climb(result, folderDescriptor, name);
  result.itemExists = addItem(climb, result.places, folderDescriptor, name);
  climb.folders(folderDescriptor, result.itemExists && result.places.front().isMountRoot, true);
  return result;
}

ItemPlaces ItemPlaces::of(std::string_view path) {
  if (path.empty() || path.front() != '/') {
    return {};
  }
  if (path == "/") {
    ItemPlaces root;
    const vorn::UniqueDescriptor descriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    Climb(root, descriptor.get(), {}).folders(descriptor.get(), false, false);
    root.itemExists = !root.places.empty();
    root.reachesItemFolder = root.itemExists;
    return root;
  }
  std::string folder(vorn::deletingLastPathComponent(path));
  vorn::UniqueDescriptor descriptor(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (descriptor.get() >= 0) {
    return of(descriptor.get(), std::string(vorn::lastPathComponent(path)));
  }
  // The item cannot exist: its folders that do decide where it would lie.
  ItemPlaces result;
  while (descriptor.get() < 0 && folder.size() > 1) {
    folder = std::string(vorn::deletingLastPathComponent(folder));
    descriptor.reset(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
  if (descriptor.get() >= 0) {
    Climb(result, -1, {}).folders(descriptor.get(), false, false);
  }
  return result;
}

ItemPlaces ItemPlaces::ofFolder(int folderDescriptor) {
  ItemPlaces result;
  Climb climb(result, folderDescriptor, {});
  const std::optional<SeenPlace> folder = placeAt(folderDescriptor, "", AT_EMPTY_PATH);
  if (!folder) {
    return result;
  }
  result.itemExists = true;
  result.reachesItemFolder = true;
  // ".." leads where the kernel climbs from the folder: out of a mount
  // whose root it is, and nowhere from the root of the system.
  const vorn::UniqueDescriptor above(::openat(folderDescriptor, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
  const std::optional<SeenPlace> holder =
      above.get() >= 0 ? placeAt(above.get(), "", AT_EMPTY_PATH) : std::nullopt;
  if (!holder || holder->place.identity == folder->place.identity) {
    climb.folders(folderDescriptor, false, false);
    return result;
  }
  result.places.push_back(folder->place);
  if (folder->place.isMountRoot) {
    climb.mountRoot(*folder, false, true);
  }
  climb.folders(above.get(), folder->place.isMountRoot, true);
  return result;
}

ItemPlaces ItemPlaces::ofEntry(const ItemPlaces& folder, int folderDescriptor, const std::string& name) {
  ItemPlaces result;
  result.reachesItemFolder = folder.itemExists;
  result.layersUnknown = folder.layersUnknown;
  Climb climb(result, folderDescriptor, name);
  result.itemExists = addItem(climb, result.places, folderDescriptor, name);
  const bool itemIsMountRoot = result.itemExists && result.places.front().isMountRoot;
  // The entry's counterparts in the layers of the overlay its folder lies
  // on (an entry that is the root of a mount of its own lies elsewhere).
  std::vector<Place> counterparts;
  if (!itemIsMountRoot) {
    for (const std::string& layerFolder : folder.layerPaths) {
      std::string counterpart = vorn::appendingPathComponent(layerFolder, name);
      const vorn::UniqueDescriptor opened(::open(layerFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (opened.get() >= 0) {
        if (std::optional<SeenPlace> seen = placeAt(opened.get(), name.c_str(), 0)) {
          seen->place.isItemInLayer = true;
          counterparts.push_back(seen->place);
        }
      }
      result.layerPaths.push_back(std::move(counterpart));
    }
  }
  for (size_t index = 0; index < folder.places.size(); ++index) {
    Place place = folder.places[index];
    place.pastAMountRoot = place.pastAMountRoot || itemIsMountRoot;
    // The folder, and its counterparts in the layers, hold the entry.
    place.holdsItem = (index == 0 && folder.itemExists) || place.isItemInLayer;
    place.isItemInLayer = false;
    result.places.push_back(place);
  }
  result.places.insert(result.places.end(), counterparts.begin(), counterparts.end());
  return result;
}

}  // namespace sorvik
