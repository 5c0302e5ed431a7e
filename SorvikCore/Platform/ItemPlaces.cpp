#include "SorvikCore/Platform/ItemPlaces.h"

#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/UniqueDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace sorvik {
namespace {

// A chain longer than any path can be means a file system that lies about
// its "..": the walk stops there.
constexpr size_t deepestChain = 4096;

std::optional<ItemPlaces::Place> placeAt(int folder, const char* name, int flags) {
  struct statx info {};
  if (::statx(folder, name, flags | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_INO, &info) != 0) {
    return std::nullopt;
  }
  return ItemPlaces::Place{{makedev(info.stx_dev_major, info.stx_dev_minor), static_cast<ino_t>(info.stx_ino)},
                           (info.stx_attributes & info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0};
}

// The folder at `descriptor` and every folder above it, by "..", which at
// the root leads to the root itself.
void addFolderChain(int descriptor, std::vector<ItemPlaces::Place>& places) {
  vorn::UniqueDescriptor folder(::openat(descriptor, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  while (folder.get() >= 0 && places.size() < deepestChain) {
    const std::optional<ItemPlaces::Place> place = placeAt(folder.get(), "", AT_EMPTY_PATH);
    if (!place) {
      return;
    }
    if (!places.empty() && places.back().identity == place->identity) {
      return;  // ".." of the root
    }
    places.push_back(*place);
    folder.reset(::openat(folder.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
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
  if (std::optional<Place> item = placeAt(folderDescriptor, name.c_str(), 0)) {
    result.places.push_back(*item);
    result.itemExists = true;
  }
  addFolderChain(folderDescriptor, result.places);
  return result;
}

ItemPlaces ItemPlaces::of(std::string_view path) {
  if (path.empty() || path.front() != '/') {
    return {};
  }
  if (path == "/") {
    ItemPlaces root;
    addFolderChain(vorn::UniqueDescriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)).get(), root.places);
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
    addFolderChain(descriptor.get(), result.places);
  }
  return result;
}

ItemPlaces ItemPlaces::ofEntry(const ItemPlaces& folder, int folderDescriptor, const std::string& name) {
  ItemPlaces result;
  result.reachesItemFolder = folder.itemExists;
  if (std::optional<Place> item = placeAt(folderDescriptor, name.c_str(), 0)) {
    result.places.push_back(*item);
    result.itemExists = true;
  }
  result.places.insert(result.places.end(), folder.places.begin(), folder.places.end());
  return result;
}

}  // namespace sorvik
