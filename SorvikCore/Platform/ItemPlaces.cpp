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
#include <sys/vfs.h>

#include <algorithm>
#include <cerrno>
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
    seen.place.mountId = info.stx_mnt_id;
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

// How an overlay's layers are proved to be the folders the overlay uses.
// Where every layer lies on one file system, the overlay gives each file and
// folder it shows the inode number that file or folder has in its layer
// (its root that of the upper layer's folder), under the overlay's own
// device: an inode number is made by the file system, not by a user, and on
// one file system no two files share one. So a layer's file is the one
// shown when it lies on that file system and has that number, whatever its
// name, mode and times. Change and modification times prove nothing: two
// folders touched in one tick of the clock share them to the nanosecond.
// Where the layers lie on several file systems, the overlay numbers what it
// shows its own way (or under devices of its own making), and nothing ties
// a name to a layer: the overlay cannot be placed.
struct LayerProof {
  dev_t overlay = 0;  // the device the overlay shows everything under
  dev_t layers = 0;   // the one device every layer lies on

  // What the overlay shows through `shown` is the layer's file or folder
  // seen through `inLayer`.
  bool same(const Sighting& shown, const Sighting& inLayer) const {
    const std::optional<SeenPlace> overlaid = shown.look();
    const std::optional<SeenPlace> layer = inLayer.look();
    return overlaid && layer && overlaid->place.identity.device == overlay &&
           layer->place.identity.device == layers && layer->place.identity.inode == overlaid->place.identity.inode;
  }
};

// The file system that holds `mount`'s upper layer (or, read-only, its top
// lower one) is the one under `layerFolder`: the overlay reports that file
// system's size and number of files as its own, which the file system, not
// a user, sets. A folder of another file system named in the layer's place
// would have to match both to the block, and to the inode number each file
// the overlay shows.
bool sameFileSystemAsOverlay(int overlayRoot, int layerFolder) {
  struct statfs overlay {};
  struct statfs layer {};
  return ::fstatfs(overlayRoot, &overlay) == 0 && ::fstatfs(layerFolder, &layer) == 0 &&
         overlay.f_blocks == layer.f_blocks && overlay.f_files == layer.f_files && overlay.f_bsize == layer.f_bsize;
}

// btrfs and bcachefs number each subvolume's inodes on their own (from 256,
// under a device of each subvolume's), while every subvolume reports the
// same size and number of files, and any user can make a subvolume and fill
// it until its next numbers are a layer's: nothing the overlay shows names
// the subvolume its layer lies in.
bool layersHaveOneInodeSpace(int folder) {
  struct statfs info {};
  return ::fstatfs(folder, &info) == 0 && hasOneInodeSpace(static_cast<uint64_t>(info.f_type));
}

// A file system whose inode numbers are whatever a program of the user's
// says (FUSE) proves nothing by them.
bool numbersItsOwnInodes(const std::vector<MountInfoEntry>& mounts, dev_t device) {
  return std::none_of(mounts.begin(), mounts.end(), [&](const MountInfoEntry& mount) {
    return makedev(mount.major, mount.minor) == device &&
           (mount.fileSystemType == "fuse" || mount.fileSystemType.starts_with("fuse."));
  });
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
      const vorn::UniqueDescriptor folder(vorn::openWithoutMagicLinks(folderPath, O_PATH | O_DIRECTORY | O_CLOEXEC));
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
    found.base.reset(vorn::openWithoutMagicLinks(base, O_PATH | O_DIRECTORY | O_CLOEXEC));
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
    const std::optional<LayerProof> proof = proofOfLayers(root, rootSighting, counterparts);
    if (!proof) {
      result_.layersUnknown = true;
      return;
    }
    // Every write through the overlay lands in its upper layer: that layer
    // is the overlay's root itself, or the overlay cannot be placed. A
    // read-only overlay's root is its top lower layer.
    const Counterpart& top = counterparts.front();
    if (top.base.get() < 0 || !proof->same(rootSighting, Sighting{top.base.get(), {}, AT_EMPTY_PATH})) {
      result_.layersUnknown = true;
      return;
    }
    // The item the overlay shows is one of its counterparts: the one in
    // the upper layer, or the one in a lower layer that it was copied from.
    if (below && item_) {
      const bool shown = std::any_of(counterparts.begin(), counterparts.end(), [&](const Counterpart& counterpart) {
        return counterpart.seen && proof->same(*item_, *counterpart.seen);
      });
      if (!shown) {
        result_.layersUnknown = true;
        return;
      }
    }
    for (Counterpart& counterpart : counterparts) {
      result_.layersUnknown = result_.layersUnknown || counterpart.places.layersUnknown;
      result_.outsideOwnView = result_.outsideOwnView || counterpart.places.outsideOwnView;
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

  // How the layers of the overlay whose root is `root` can be proved: all
  // of them that can be found on one file system, the one whose figures the
  // overlay reports, which numbers its own inodes in one space. Nothing when
  // they cannot.
  std::optional<LayerProof> proofOfLayers(const SeenPlace& root, const Sighting& rootSighting,
                                          const std::vector<Counterpart>& counterparts) {
    std::optional<dev_t> device;
    for (const Counterpart& counterpart : counterparts) {
      struct stat base {};
      if (counterpart.base.get() < 0 || ::fstat(counterpart.base.get(), &base) != 0) {
        continue;
      }
      if ((device && *device != base.st_dev) || !layersHaveOneInodeSpace(counterpart.base.get())) {
        return std::nullopt;
      }
      device = base.st_dev;
    }
    const vorn::UniqueDescriptor overlayRoot(::openat(rootSighting.folder,
                                                      rootSighting.name.empty() ? "." : rootSighting.name.c_str(),
                                                      O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!device || overlayRoot.get() < 0 || !readMounts() || !numbersItsOwnInodes(*mounts_, *device) ||
        counterparts.front().base.get() < 0 ||
        !sameFileSystemAsOverlay(overlayRoot.get(), counterparts.front().base.get())) {
      return std::nullopt;
    }
    return LayerProof{root.place.identity.device, *device};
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
// layers: each must still be the folder placed then, and the entry the
// overlay shows must be one of the entry's counterparts, proved as the
// folder's layers were (by its inode number on the layers' file system).
// The entry's counterparts that exist, each as the item in its layer; false
// when the layers no longer prove themselves.
bool entryInLayers(const ItemPlaces& folder, int folderDescriptor, const std::string& name, ItemPlaces& entry,
                   std::vector<ItemPlaces::Place>& counterparts) {
  std::optional<dev_t> layersDevice;
  for (const ItemPlaces::LayerPlace& layer : folder.layerPaths) {
    if (layer.identity) {
      if (layersDevice && *layersDevice != layer.identity->device) {
        return false;
      }
      layersDevice = layer.identity->device;
    }
  }
  std::vector<Sighting> sightings;
  std::vector<vorn::UniqueDescriptor> opened;
  for (const ItemPlaces::LayerPlace& layer : folder.layerPaths) {
    ItemPlaces::LayerPlace counterpart{vorn::appendingPathComponent(layer.path, name), std::nullopt};
    vorn::UniqueDescriptor holder(vorn::openWithoutMagicLinks(layer.path, O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (holder.get() >= 0) {
      const std::optional<SeenPlace> held = placeAt(holder.get(), "", AT_EMPTY_PATH);
      if (layer.identity && (!held || held->place.identity != *layer.identity)) {
        return false;  // the name leads elsewhere now
      }
      if (std::optional<SeenPlace> seen = placeAt(holder.get(), name.c_str(), 0)) {
        seen->place.isItemInLayer = true;
        counterparts.push_back(seen->place);
        counterpart.identity = seen->place.identity;
        sightings.push_back(Sighting{holder.get(), name, 0});
      }
      opened.push_back(std::move(holder));
    }
    entry.layerPaths.push_back(std::move(counterpart));
  }
  if (!entry.itemExists || folder.layerPaths.empty()) {
    return true;
  }
  const std::optional<SeenPlace> shownFolder = placeAt(folderDescriptor, "", AT_EMPTY_PATH);
  if (!layersDevice || !shownFolder) {
    return false;
  }
  const LayerProof proof{shownFolder->place.identity.device, *layersDevice};
  const Sighting shown{folderDescriptor, name, 0};
  return std::any_of(sightings.begin(), sightings.end(),
                     [&](const Sighting& inLayer) { return proof.same(shown, inLayer); });
}

// Marks `result` as outside this process's view where one of its places
// lies on a mount the mount table does not list, or the table cannot be
// read. Mount ids are the kernel's, unique among the mounts that exist: no
// program can give a mount of its own namespace one of this table's.
ItemPlaces& judgeMounts(ItemPlaces& result) {
  if (result.outsideOwnView) {
    return result;
  }
  const std::shared_ptr<const std::vector<MountInfoEntry>> mounts = MountTable::current().entries();
  if (!mounts) {
    result.outsideOwnView = true;
    return result;
  }
  result.outsideOwnView = std::any_of(result.places.begin(), result.places.end(), [&](const ItemPlaces::Place& place) {
    return place.mountId && std::none_of(mounts->begin(), mounts->end(), [&](const MountInfoEntry& mount) {
             return static_cast<uint64_t>(mount.mountId) == *place.mountId;
           });
  });
  return result;
}

// The folder at `path`, opened to be climbed from; where a magic link lies
// on the way, `result` is marked as outside this process's view.
vorn::UniqueDescriptor openFolder(const std::string& path, ItemPlaces& result) {
  vorn::UniqueDescriptor descriptor(vorn::openWithoutMagicLinks(path, O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (descriptor.get() < 0 && errno == ELOOP) {
    result.outsideOwnView = true;
  }
  return descriptor;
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
  return judgeMounts(result);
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
    return judgeMounts(root);
  }
  ItemPlaces result;
  std::string folder(vorn::deletingLastPathComponent(path));
  vorn::UniqueDescriptor descriptor = openFolder(folder, result);
  if (descriptor.get() >= 0) {
    return of(descriptor.get(), std::string(vorn::lastPathComponent(path)));
  }
  // The item cannot exist: its folders that do decide where it would lie.
  while (descriptor.get() < 0 && folder.size() > 1 && !result.outsideOwnView) {
    folder = std::string(vorn::deletingLastPathComponent(folder));
    descriptor = openFolder(folder, result);
  }
  if (result.outsideOwnView) {
    return result;
  }
  if (descriptor.get() >= 0) {
    Climb(result, -1, {}).folders(descriptor.get(), false, false);
  }
  return judgeMounts(result);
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
    return judgeMounts(result);
  }
  result.places.push_back(folder->place);
  if (folder->place.isMountRoot) {
    climb.mountRoot(*folder, {folderDescriptor, {}, AT_EMPTY_PATH}, false, true);
  }
  climb.folders(above.get(), folder->place.isMountRoot, true);
  return judgeMounts(result);
}

ItemPlaces ItemPlaces::ofEntry(const ItemPlaces& folder, int folderDescriptor, const std::string& name) {
  ItemPlaces result;
  result.reachesItemFolder = folder.itemExists;
  result.layersUnknown = folder.layersUnknown;
  result.outsideOwnView = folder.outsideOwnView;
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
  return judgeMounts(result);
}

bool hasOneInodeSpace(uint64_t fileSystemType) {
  constexpr uint64_t btrfsMagic = 0x9123683E;
  constexpr uint64_t bcachefsMagic = 0xca451a4e;
  return fileSystemType != btrfsMagic && fileSystemType != bcachefsMagic;
}

}  // namespace sorvik
