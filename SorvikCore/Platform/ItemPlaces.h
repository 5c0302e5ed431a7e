#pragma once
// Where an item lies, by identity rather than by name: the item itself and
// every folder above it up to the root, each as its device and inode, in the
// order the kernel climbs them (".." of a mount's root leads to the folder
// it is mounted on). A bind mount, or a second mount of one file system, is
// another path to the same place; compared by identity, a place and what
// lies inside it are known whichever path names them.
//
// A bind mount shows a folder from the middle of its file system, and ".."
// of its root leads out of that file system, past the folders that really
// hold it there. Wherever the climb meets the root of such a mount, the
// folders above that root on its own file system are climbed as well: the
// mount table names the folder the mount shows (its root field), another
// mount of the same file system that shows more of it gives a path to that
// folder, and the climb goes on from there once the folder found by that
// path proves to be the one met. A file system of which no more is mounted
// anywhere, or whose other paths this process cannot pass, has no more to
// climb.
//
// An overlay shows folders of other file systems (its layers) as one, under
// a device of its own whose ".." leads to where it is mounted: what lies on
// it lies in its layers as well. The mount table names the layers as they
// were given when the overlay was made, and a name is not a place: a link
// on the way may lead elsewhere now, a layer may have been moved. So a layer
// counts only where it is proved to be the one the overlay uses, by what no
// user can set: where all its layers lie on one file system (the one whose
// size and number of files the overlay reports as its own, and which numbers
// its own inodes), the overlay shows each file and folder under the inode
// number it has in its layer. The upper layer (where every write through
// the overlay lands; for a read-only overlay, the top lower one) is then the
// folder of that file system with the inode number of the overlay's root,
// and the item is the counterpart with the inode number the overlay shows
// for it. Times prove nothing: two folders touched in one tick of the clock
// share their change times to the nanosecond. The item's counterpart in
// each layer (the same path below the layer's folder, reached without
// following links) joins the places with every folder above it, so that the
// item is known by the places it really takes. An overlay whose layers
// cannot be proved so (among them one whose layers lie on several file
// systems, which numbers what it shows its own way, or whose layers lie on
// a file system of several inode spaces, as btrfs's subvolumes are), or that
// the table names by a relative path, cannot be placed.
//
// Every place is seen on a mount, which the kernel names by its id. A
// place on a mount this process's mount table does not list lies in a view
// of the file system that is not this process's: another mount namespace,
// reached through a magic link of /proc (a process's "root", "cwd", an
// "fd/<n>") or a descriptor handed over. There ".." climbs the other view's
// folders, and a protected place above the item may never be met: such an
// item's place is not known. The paths given here are opened without
// following a magic link. Safe from any thread.

#include <sys/types.h>

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct PlaceIdentity {
  dev_t device = 0;
  ino_t inode = 0;

  friend auto operator<=>(const PlaceIdentity&, const PlaceIdentity&) = default;
};

// The identity of what `path` names, links followed; nothing when it cannot
// be reached.
std::optional<PlaceIdentity> placeIdentity(const std::string& path);

// Whether a file system of this `statfs` type has one space of inode
// numbers, so that no two of its files share one. btrfs and bcachefs number
// each subvolume's inodes on their own, so an inode number proves nothing
// there: an overlay whose layers lie on them cannot be placed.
bool hasOneInodeSpace(uint64_t fileSystemType);

struct ItemPlaces {
  struct Place {
    PlaceIdentity identity;
    bool isMountRoot = false;  // the root of a mount: what lies below it is on that mount
    // The way up from the item to this place passes the root of a mount
    // (on any path to it): the item lies on another mount than this place.
    bool pastAMountRoot = false;
    // The folder that holds the item: the one the kernel climbs to, and for
    // an item that is itself the root of a bind mount, the one holding it on
    // its own file system as well.
    bool holdsItem = false;
    // The item itself as a layer of an overlay holds it: judged as the item.
    bool isItemInLayer = false;
    // The mount it was seen on, where the kernel tells.
    std::optional<uint64_t> mountId;
  };

  // The item first (itself, a link not followed) when it exists, then its
  // folder, that folder's folder ... and the root; the folders above the
  // root of a bind mount on its own file system follow that root.
  std::vector<Place> places;
  bool itemExists = false;
  // The places after the item begin with the item's own folder; false when
  // that folder is missing and they begin with the nearest one above it.
  bool reachesItemFolder = false;
  // Where the item lies in the layers of the overlay that shows it (each
  // counterpart, whether it exists or not, with its identity when it does,
  // so that an entry placed later through the same name proves it still
  // leads there); empty off an overlay.
  struct LayerPlace {
    std::string path;
    std::optional<PlaceIdentity> identity;
  };
  std::vector<LayerPlace> layerPaths;
  // The item lies on an overlay whose layers cannot be placed: where it
  // really lies is not known.
  bool layersUnknown = false;
  // The way to the item leaves this process's view of the file system: a
  // place lies on a mount its mount table does not list (or the table
  // cannot be read), or the path leads through a magic link. Where the item
  // really lies is not known.
  bool outsideOwnView = false;

  // The item `name` in the open folder `folderDescriptor` (O_PATH will do).
  static ItemPlaces of(int folderDescriptor, const std::string& name);
  // The item at `path` (absolute, standardised), its folder reached with the
  // links on the way followed, as a system call would; when that folder is
  // missing, the places of the nearest folder above it that exists.
  static ItemPlaces of(std::string_view path);
  // An entry of a folder whose own places (`folder`, the folder first) are
  // known already: one look at the entry, the folder's chain reused.
  static ItemPlaces ofEntry(const ItemPlaces& folder, int folderDescriptor, const std::string& name);
  // The folder open as `folderDescriptor` (O_PATH will do) as an item: what
  // `of` gives for it, learnt from the folder itself and its "..", so that
  // its entries' places follow with `ofEntry` alone.
  static ItemPlaces ofFolder(int folderDescriptor);
};

}  // namespace sorvik
