/*
 * Turns an item's path into an open descriptor of its folder plus the item's name, by three
 * routes: a plain open of the folder, a walk from "/" that follows no link, or a duplicate of a
 * descriptor the caller holds. The walk keeps just the current folder open and looks up the next
 * component relative to it, so renaming a folder already passed cannot divert it. Failures are
 * reported through errno.
 */
#include "SorvikCore/Platform/ItemParentFolder.h"

#include "VornKit/Utilities/PathText.h"
#include "VornKit/Utilities/ResolvedPath.h"
#include "VornKit/Utilities/UniqueDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <utility>

namespace sorvik {
namespace {

bool hasOverLongName(std::string_view path) {
  while (!path.empty()) {
    const size_t slash = path.find('/');
    // At the last component `slash` is npos, so substr takes all that is left. With a NAME_MAX of
    // 255, a name of 255 bytes passes and one of 256 does not.
    if (path.substr(0, slash).size() > NAME_MAX) {
      return true;
    }
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return false;
}

}  // namespace

std::optional<ItemParentFolder> ItemParentFolder::open(std::string_view itemPath) {
  const std::string folder(vorn::deletingLastPathComponent(itemPath));
  const int descriptor = vorn::openWithoutMagicLinks(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) {
    return std::nullopt;
  }
  return ItemParentFolder(descriptor, std::string(vorn::lastPathComponent(itemPath)));
}

std::optional<ItemParentFolder> ItemParentFolder::inFolder(int folderDescriptor, std::string name) {
  // The object closes its descriptor when destroyed, so it takes a duplicate and the caller goes
  // on owning the one passed in.
  const int descriptor = ::fcntl(folderDescriptor, F_DUPFD_CLOEXEC, 0);
  if (descriptor < 0) {
    return std::nullopt;
  }
  return ItemParentFolder(descriptor, std::move(name));
}

std::optional<MountIdentity> mountOf(int folderDescriptor, const char* name) {
  struct statx info {};
  const int flags = (*name == '\0' ? AT_EMPTY_PATH : 0) | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT;
  if (::statx(folderDescriptor, name, flags, STATX_MNT_ID, &info) != 0) {
    return std::nullopt;
  }
  // The kernel reports in stx_mask which fields it filled in; without this bit stx_mnt_id means
  // nothing. The flag in the result keeps a device number from comparing equal to a mount id of
  // the same value.
  if ((info.stx_mask & STATX_MNT_ID) != 0) {
    return MountIdentity{info.stx_mnt_id, false};
  }
  return MountIdentity{makedev(info.stx_dev_major, info.stx_dev_minor), true};
}

std::optional<ItemParentFolder> ItemParentFolder::openWithoutLinks(std::string_view itemPath, bool createMissing,
                                                                   std::optional<MountIdentity> onMount) {
  // A relative path would otherwise be walked from "/" and reach a different folder.
  if (itemPath.empty() || itemPath.front() != '/') {
    errno = EINVAL;
    return std::nullopt;
  }
  // Judged before anything is made: a path the kernel cannot name in one
  // piece, or a name no file system holds, could only be made in part.
  if (exceedsPathLimits(itemPath)) {
    errno = ENAMETOOLONG;
    return std::nullopt;
  }
  constexpr int flags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  vorn::UniqueDescriptor folder(::open("/", flags));
  std::string_view rest = vorn::deletingLastPathComponent(itemPath);
  while (folder.get() >= 0 && !rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string component(rest.substr(0, slash));
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    // The leading slash of "/a/b" gives an empty first component, which is skipped before "a" and
    // "b" are opened.
    if (component.empty()) {
      continue;
    }
    int next = ::openat(folder.get(), component.c_str(), flags);
    if (next < 0 && errno == ENOENT && createMissing) {
      // What is made here lies on this folder's mount: a folder made on
      // another one would stay behind for nothing.
      if (onMount && mountOf(folder.get(), "") != onMount) {
        errno = EXDEV;
        return std::nullopt;
      }
      // EEXIST means someone else made the name since the failed open. The open below then
      // decides: it accepts a real folder and refuses a link.
      if (::mkdirat(folder.get(), component.c_str(), 0777) != 0 && errno != EEXIST) {
        return std::nullopt;
      }
      next = ::openat(folder.get(), component.c_str(), flags);
    }
    folder.reset(next);
  }
  if (folder.get() < 0) {
    return std::nullopt;
  }
  // When no folder was missing, the check inside the loop never ran, so the folder reached is
  // judged here.
  if (onMount && mountOf(folder.get(), "") != onMount) {
    errno = EXDEV;
    return std::nullopt;
  }
  return ItemParentFolder(folder.release(), std::string(vorn::lastPathComponent(itemPath)));
}

// PATH_MAX counts the terminating null byte, hence ">=" here.
bool ItemParentFolder::exceedsPathLimits(std::string_view itemPath) {
  return itemPath.size() >= PATH_MAX || hasOverLongName(itemPath);
}

ItemParentFolder::ItemParentFolder(ItemParentFolder&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), name_(std::move(other.name_)) {}

ItemParentFolder& ItemParentFolder::operator=(ItemParentFolder&& other) noexcept {
  // Without this test a self-move would close the descriptor and then keep its stale number.
  if (this != &other) {
    if (descriptor_ >= 0) {
      ::close(descriptor_);
    }
    descriptor_ = std::exchange(other.descriptor_, -1);
    name_ = std::move(other.name_);
  }
  return *this;
}

ItemParentFolder::~ItemParentFolder() {
  if (descriptor_ >= 0) {
    ::close(descriptor_);
  }
}

std::optional<std::string> ItemParentFolder::resolvedFolderPath() const { return vorn::descriptorPath(descriptor_); }

// Only the folder is resolved: the item need not exist, and if it is a link its own name is given,
// not its target.
std::optional<std::string> ItemParentFolder::resolvedItemPath() const {
  std::optional<std::string> folder = resolvedFolderPath();
  if (!folder) {
    return std::nullopt;
  }
  return vorn::appendingPathComponent(*folder, name_);
}

}  // namespace sorvik
