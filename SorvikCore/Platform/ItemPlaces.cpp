#include "SorvikCore/Platform/ItemPlaces.h"

#include "SorvikCore/Platform/MountTable.h"
#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/ResolvedPath.h"
#include "VornKit/Utilities/UniqueDescriptor.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>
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

// What the overlay shows of a file is what its layer holds: the same type
// and mode, owner and times. The change time cannot be set by anyone, so a
// folder or file of a layer that matches the overlay's to the nanosecond is
// the one the overlay uses, not one that a stale name leads to now.
struct Fingerprint {
  uint32_t mode = 0;
  uint32_t owner = 0;
  statx_timestamp changed{};
  statx_timestamp modified{};

  friend bool operator==(const Fingerprint& left, const Fingerprint& right) {
    return left.mode == right.mode && left.owner == right.owner && left.changed.tv_sec == right.changed.tv_sec &&
           left.changed.tv_nsec == right.changed.tv_nsec && left.modified.tv_sec == right.modified.tv_sec &&
           left.modified.tv_nsec == right.modified.tv_nsec;
  }
};

struct SeenPlace {
  ItemPlaces::Place place;
  std::optional<uint64_t> mountId;  // the mount it was seen on, where the kernel tells
  std::optional<Fingerprint> fingerprint;
};

constexpr unsigned fingerprintMask = STATX_TYPE | STATX_MODE | STATX_UID | STATX_CTIME | STATX_MTIME;

std::optional<SeenPlace> placeAt(int folder, const char* name, int flags) {
  struct statx info {};
  if (::statx(folder, name, flags | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
              STATX_INO | STATX_MNT_ID | fingerprintMask, &info) != 0) {
    return std::nullopt;
  }
  SeenPlace seen;
  seen.place.identity = {makedev(info.stx_dev_major, info.stx_dev_minor), static_cast<ino_t>(info.stx_ino)};
  seen.place.isMountRoot = (info.stx_attributes & info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0;
  if ((info.stx_mask & STATX_MNT_ID) != 0) {
    seen.mountId = info.stx_mnt_id;
  }
  if ((info.stx_mask & fingerprintMask) == fingerprintMask) {
    seen.fingerprint = Fingerprint{info.stx_mode, info.stx_uid, info.stx_ctime, info.stx_mtime};
  }
  return seen;
}

// How a place was seen, to look at it again: `name` in the open folder
// `folder` ("" with AT_EMPTY_PATH for the folder itself).
struct Sighting {
  int folder = -1;
  std::string name;
  int flags = 0;

  std::optional<SeenPlace> look() const { return placeAt(folder, name.c_str(), flags); }
};

// The overlay's side and the layer's side are one file. Each side is looked
// at anew, the layer's first, so a change made between the two looks (which
// moves the change time of both) is met by looking again, a few times.
bool sameFile(const Sighting& shown, const Sighting& inLayer) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::optional<SeenPlace> layer = inLayer.look();
    const std::optional<SeenPlace> overlay = shown.look();
    if (!layer || !overlay || !layer->fingerprint || !overlay->fingerprint) {
      return false;
    }
    if (*layer->fingerprint == *overlay->fingerprint) {
      return true;
    }
  }
  return false;
}

// The folder `relative` (no leading "/") below the open folder `base`,
// reached without following a link and without leaving `base`.
vorn::UniqueDescriptor folderBeneath(int base, const std::string& relative) {
  if (relative.empty()) {
    return vorn::UniqueDescriptor(::openat(base, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
  struct open_how how {};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_NO_XDEV;
  return vorn::UniqueDescriptor(static_cast<int>(::syscall(SYS_openat2, base, relative.c_str(), &how, sizeof how)));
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

  // How to look at the item again, once it has been seen: an overlay's
  // layer is proved against it.
  void sawItem(Sighting item) { item_ = std::move(item); }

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
        mountRoot(*seen, {folder.get(), {}, AT_EMPTY_PATH}, pastAMountRoot, false);
        pastAMountRoot = true;
      }
      folder.reset(::openat(folder.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
  }

  // What lies beyond the root of a mount met on the climb (seen again
  // through `sighting`): the folders that hold a bind mount's folder on its
  // own file system, and an overlay's layers.
  void mountRoot(const SeenPlace& root, const Sighting& sighting, bool pastAMountRoot, bool holdsItem) {
    // The first mount root met is the root of the mount the item lies on.
    const bool itemsOwnMount = !mountRootMet_;
    mountRootMet_ = true;
    aboveMountRoot(root, pastAMountRoot, holdsItem);
    overlayLayers(root, sighting, itemsOwnMount);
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

  // The item's counterpart in one layer: the layer's folder for the
  // overlay's root, reached by its name once, and the rest below it without
  // following links. `seen` is how to look at the counterpart, when it
  // exists.
  struct Counterpart {
    std::string path;
    ItemPlaces places;
    std::optional<Sighting> seen;
    vorn::UniqueDescriptor base;    // the layer's folder for the overlay's root
    vorn::UniqueDescriptor holder;  // the counterpart's folder (or the counterpart, `seen.name` empty)
  };

  // `layer` (absolute) as the layer's folder for the root of `mount`, and
  // the item's counterpart in it: `below` is the item's path below the
  // overlay's root ("" for the root itself); nothing for the folder as a
  // whole, which then holds the item's folders.
  Counterpart counterpartIn(const std::string& layer, const MountInfoEntry& mount,
                            const std::optional<std::string>& below) {
    Counterpart found;
    std::string base = layer;
    while (base.size() > 1 && base.back() == '/') {
      base.pop_back();
    }
    if (mount.root != "/") {
      base += mount.root;
    }
    found.path = base + below.value_or(std::string());
    found.base.reset(::open(base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ++layersPlaced;
    if (found.base.get() < 0) {
      found.places = ItemPlaces::of(found.path);  // where it would lie, as far as its folders exist
    } else if (!below || below->empty()) {
      found.places = ItemPlaces::ofFolder(found.base.get());
      found.holder.reset(::dup(found.base.get()));
      if (found.holder.get() >= 0 && found.places.itemExists) {
        found.seen = Sighting{found.holder.get(), {}, AT_EMPTY_PATH};
      }
    } else {
      // Inside the layer the overlay follows no link and enters no other
      // mount, and neither does its counterpart.
      const std::string relative = below->substr(1);
      std::string folder(vorn::deletingLastPathComponent(relative));
      found.holder = folderBeneath(found.base.get(), folder);
      if (found.holder.get() >= 0) {
        const std::string name(vorn::lastPathComponent(relative));
        found.places = ItemPlaces::of(found.holder.get(), name);
        if (found.places.itemExists) {
          found.seen = Sighting{found.holder.get(), name, 0};
        }
      } else {
        vorn::UniqueDescriptor nearest;
        while (nearest.get() < 0 && !folder.empty()) {
          folder = std::string(vorn::deletingLastPathComponent(folder));
          nearest = folderBeneath(found.base.get(), folder);
        }
        Climb(found.places, -1, {}).folders(nearest.get(), false, false);
      }
    }
    --layersPlaced;
    return found;
  }

  // When `root` is the root of an overlay, the places its layers give, once
  // each layer is proved to be the one the overlay uses. On the item's own
  // mount, the item's counterpart in each layer (its path below the mount's
  // root, below the layer's folder) with every folder above it: the
  // counterpart that exists is the item itself. An overlay met further up
  // holds the item's folders as a whole: its layers' folders that it shows,
  // with every folder above them.
  void overlayLayers(const SeenPlace& root, const Sighting& rootSighting, bool itemsOwnMount) {
    const MountInfoEntry* mount = mountOf(root);
    if (mount == nullptr || !overlaidRoots_.insert(root.place.identity).second) {
      return;
    }
    const std::optional<OverlayLayers> layers = overlayLayerFolders(*mount);
    if (!layers) {
      return;
    }
    std::vector<std::string> named;
    if (!layers->upper.empty()) {
      named.push_back(layers->upper);
    }
    named.insert(named.end(), layers->lowers.begin(), layers->lowers.end());
    if (named.empty() || layersPlaced >= deepestLayers) {
      result_.layersUnknown = true;
      return;
    }
    const std::optional<std::string> below = itemsOwnMount ? itemPathBelow(*mount) : std::nullopt;
    std::vector<Counterpart> counterparts;
    for (const std::string& layer : named) {
      // A relative layer was given against the folder its mount was made
      // in, which nothing tells.
      if (layer.front() != '/') {
        result_.layersUnknown = true;
        return;
      }
      counterparts.push_back(counterpartIn(layer, *mount, below));
    }
    // Every write through the overlay lands in its upper layer: that layer
    // is the overlay's root itself, or the overlay cannot be placed.
    if (!layers->upper.empty()) {
      const Counterpart& upper = counterparts.front();
      if (upper.base.get() < 0 || !sameFile(rootSighting, Sighting{upper.base.get(), {}, AT_EMPTY_PATH})) {
        result_.layersUnknown = true;
        return;
      }
    }
    // The item the overlay shows is the counterpart in the topmost layer
    // that has one.
    if (below && item_) {
      const auto holding = std::find_if(counterparts.begin(), counterparts.end(),
                                        [](const Counterpart& counterpart) { return counterpart.seen.has_value(); });
      if (holding == counterparts.end() || !sameFile(*item_, *holding->seen)) {
        result_.layersUnknown = true;
        return;
      }
    }
    for (Counterpart& counterpart : counterparts) {
      result_.layersUnknown = result_.layersUnknown || counterpart.places.layersUnknown;
      if (!below) {
        // The layer's folder holds the item's folders: none of its places is
        // the item, nor its holder.
        for (ItemPlaces::Place& place : counterpart.places.places) {
          place.holdsItem = false;
          places_.push_back(place);
        }
        continue;
      }
      if (counterpart.places.itemExists && !counterpart.places.places.empty()) {
        counterpart.places.places.front().isItemInLayer = true;
      }
      places_.insert(places_.end(), counterpart.places.places.begin(), counterpart.places.places.end());
      std::optional<PlaceIdentity> identity;
      if (counterpart.places.itemExists && !counterpart.places.places.empty()) {
        identity = counterpart.places.places.front().identity;
      }
      result_.layerPaths.push_back({std::move(counterpart.path), identity});
      result_.layerPaths.insert(result_.layerPaths.end(), counterpart.places.layerPaths.begin(),
                                counterpart.places.layerPaths.end());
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
    if (mount.mountPoint != "/") {
      return path->substr(mount.mountPoint.size());
    }
    return *path == "/" ? std::string() : *path;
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
  std::optional<Sighting> item_;
  bool mountRootMet_ = false;
  // The mount roots whose folders above have been climbed, and the
  // overlays whose layers have been placed: each once.
  std::set<PlaceIdentity> climbedAbove_;
  std::set<PlaceIdentity> overlaidRoots_;
  bool mountsRead_ = false;
  std::shared_ptr<const std::vector<MountInfoEntry>> mounts_;
};

// The item itself, and what lies beyond it when it is the root of a mount;
// nothing when it cannot be seen.
std::optional<SeenPlace> addItem(Climb& climb, std::vector<ItemPlaces::Place>& places, int folderDescriptor,
                                 const std::string& name) {
  std::optional<SeenPlace> item = placeAt(folderDescriptor, name.c_str(), 0);
  if (!item) {
    return std::nullopt;
  }
  climb.sawItem({folderDescriptor, name, 0});
  places.push_back(item->place);
  if (item->place.isMountRoot) {
    climb.mountRoot(*item, {folderDescriptor, name, 0}, false, true);
  }
  return item;
}

// An entry of a folder on an overlay, by the folder's counterparts in the
// layers: each must still be the folder placed then, and the entry's
// counterpart in the topmost layer that has one must be the entry the
// overlay shows. The entry's counterparts that exist, each as the item in
// its layer; false when the layers no longer prove themselves.
bool entryInLayers(const ItemPlaces& folder, int folderDescriptor, const std::string& name, ItemPlaces& entry,
                   std::vector<ItemPlaces::Place>& counterparts) {
  std::optional<Sighting> topmost;
  std::vector<vorn::UniqueDescriptor> opened;
  for (const ItemPlaces::LayerPlace& layer : folder.layerPaths) {
    ItemPlaces::LayerPlace counterpart{vorn::appendingPathComponent(layer.path, name), std::nullopt};
    vorn::UniqueDescriptor holder(::open(layer.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (holder.get() >= 0) {
      const std::optional<SeenPlace> held = placeAt(holder.get(), "", AT_EMPTY_PATH);
      if (layer.identity && (!held || held->place.identity != *layer.identity)) {
        return false;  // the name leads elsewhere now
      }
      if (std::optional<SeenPlace> seen = placeAt(holder.get(), name.c_str(), 0)) {
        seen->place.isItemInLayer = true;
        counterparts.push_back(seen->place);
        counterpart.identity = seen->place.identity;
        if (!topmost) {
          topmost = Sighting{holder.get(), name, 0};
        }
      }
      opened.push_back(std::move(holder));
    }
    entry.layerPaths.push_back(std::move(counterpart));
  }
  if (!entry.itemExists || folder.layerPaths.empty()) {
    return true;
  }
  return topmost && sameFile(Sighting{folderDescriptor, name, 0}, *topmost);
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
  const std::optional<SeenPlace> item = addItem(climb, result.places, folderDescriptor, name);
  result.itemExists = item.has_value();
  climb.folders(folderDescriptor, item && item->place.isMountRoot, true);
  return result;
}

ItemPlaces ItemPlaces::of(std::string_view path) {
  if (path.empty() || path.front() != '/') {
    return {};
  }
  if (path == "/") {
    ItemPlaces root;
    const vorn::UniqueDescriptor descriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    Climb climb(root, descriptor.get(), {});
    climb.sawItem({descriptor.get(), {}, AT_EMPTY_PATH});
    climb.folders(descriptor.get(), false, false);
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
  climb.sawItem({folderDescriptor, {}, AT_EMPTY_PATH});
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
    climb.mountRoot(*folder, {folderDescriptor, {}, AT_EMPTY_PATH}, false, true);
  }
  climb.folders(above.get(), folder->place.isMountRoot, true);
  return result;
}

ItemPlaces ItemPlaces::ofEntry(const ItemPlaces& folder, int folderDescriptor, const std::string& name) {
  ItemPlaces result;
  result.reachesItemFolder = folder.itemExists;
  result.layersUnknown = folder.layersUnknown;
  Climb climb(result, folderDescriptor, name);
  const std::optional<SeenPlace> item = addItem(climb, result.places, folderDescriptor, name);
  result.itemExists = item.has_value();
  const bool itemIsMountRoot = item && item->place.isMountRoot;
  // The entry's counterparts in the layers of the overlay its folder lies
  // on (an entry that is the root of a mount of its own lies elsewhere).
  std::vector<Place> counterparts;
  if (!itemIsMountRoot && !entryInLayers(folder, folderDescriptor, name, result, counterparts)) {
    result.layersUnknown = true;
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
