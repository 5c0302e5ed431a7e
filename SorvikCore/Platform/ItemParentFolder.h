#pragma once
// The folder that holds an item, opened once as a path-only descriptor, so
// that every later step reaches the item through that same folder: a parent
// swapped for a link after the item was judged cannot redirect the action.
// It also tells where the opened folder really lies, for a second look by
// the protected-path guard. Move-only; closes its descriptor when destroyed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

// Which mount a file is reached through: the kernel's mount id, or where
// the kernel gives none, its file system's device. A rename never crosses
// from one to another.
struct MountIdentity {
  uint64_t value = 0;
  bool isDevice = false;

  friend bool operator==(const MountIdentity&, const MountIdentity&) = default;
};

std::optional<MountIdentity> mountOf(int folderDescriptor, const char* name);

class ItemParentFolder {
 public:
  // Opens the folder of `itemPath` (absolute, standardised), following the
  // links on the way, but never a magic link of /proc, which leads into
  // another process's view of the file system (ELOOP); nothing with errno
  // set when it cannot be opened.
  static std::optional<ItemParentFolder> open(std::string_view itemPath);
  // Opens the folder of `itemPath` (absolute, standardised) component by
  // component from the root without following any link, so the folder
  // reached is the one the path names on the disk and no other. With
  // `createMissing`, folders that do not exist are made on the way (default
  // mode), each inside the one just opened. Nothing with errno set; ENOTDIR
  // where a component is a link or no folder; ENAMETOOLONG, before anything
  // is opened or made, for a path of PATH_MAX bytes or more or with a name
  // longer than NAME_MAX. With `onMount`, the folder must lie on that mount:
  // EXDEV, before anything is made, when the folder (or the nearest existing
  // one above it, where folders are missing) lies on another.
  static std::optional<ItemParentFolder> openWithoutLinks(std::string_view itemPath, bool createMissing,
                                                          std::optional<MountIdentity> onMount = std::nullopt);
  // The item `name` of a folder already open as `folderDescriptor` (any
  // descriptor of a folder): a second descriptor of that same folder, so
  // nothing is resolved again. Nothing with errno set.
  static std::optional<ItemParentFolder> inFolder(int folderDescriptor, std::string name);
  // A path that openWithoutLinks refuses for its length: PATH_MAX bytes or
  // more, or a name longer than NAME_MAX. What lies there can be reached
  // through an open folder, but never from the root in one piece.
  static bool exceedsPathLimits(std::string_view itemPath);

  ItemParentFolder(ItemParentFolder&& other) noexcept;
  ItemParentFolder& operator=(ItemParentFolder&& other) noexcept;
  ItemParentFolder(const ItemParentFolder&) = delete;
  ItemParentFolder& operator=(const ItemParentFolder&) = delete;
  ~ItemParentFolder();

  // O_PATH | O_DIRECTORY: good for the *at calls, not for reading.
  int descriptor() const { return descriptor_; }
  // The item's last path component.
  const std::string& name() const { return name_; }

  // Where the opened folder lies now, links resolved, as the kernel names it;
  // nothing with errno set when that cannot be learnt.
  std::optional<std::string> resolvedFolderPath() const;
  // The same with the item's name appended.
  std::optional<std::string> resolvedItemPath() const;

 private:
  ItemParentFolder(int descriptor, std::string name) : descriptor_(descriptor), name_(std::move(name)) {}

  int descriptor_ = -1;
  std::string name_;
};

}  // namespace sorvik
