#pragma once
// Where an item lies, by identity rather than by name: the item itself and
// every folder above it up to the root, each as its device and inode, in the
// order the kernel climbs them (".." of a mount's root leads to the folder
// it is mounted on). A bind mount, or a second mount of one file system, is
// another path to the same place; compared by identity, a place and what
// lies inside it are known whichever path names them. Safe from any thread.

#include <sys/types.h>

#include <compare>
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

struct ItemPlaces {
  struct Place {
    PlaceIdentity identity;
    bool isMountRoot = false;  // the root of a mount: what lies below it is on that mount
  };

  // The item first (itself, a link not followed) when it exists, then its
  // folder, that folder's folder ... and the root last.
  std::vector<Place> places;
  bool itemExists = false;
  // The places after the item begin with the item's own folder; false when
  // that folder is missing and they begin with the nearest one above it.
  bool reachesItemFolder = false;

  // The item `name` in the open folder `folderDescriptor` (O_PATH will do).
  static ItemPlaces of(int folderDescriptor, const std::string& name);
  // The item at `path` (absolute, standardised), its folder reached with the
  // links on the way followed, as a system call would; when that folder is
  // missing, the places of the nearest folder above it that exists.
  static ItemPlaces of(std::string_view path);
  // An entry of a folder whose own places (`folder`, the folder first) are
  // known already: one look at the entry, the folder's chain reused.
  static ItemPlaces ofEntry(const ItemPlaces& folder, int folderDescriptor, const std::string& name);
};

}  // namespace sorvik
