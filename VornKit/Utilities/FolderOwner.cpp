/*
 * Passes ownership down from a folder to what a root process makes in it. createFolders climbs
 * with stat until it meets an existing folder, then makes the missing ones from the top down,
 * handing each new folder and its open parent to giveToFolderOwner. The order matters: each folder
 * has its owner before the next one inside it copies that owner.
 */
#include "VornKit/Utilities/FolderOwner.h"

#include "VornKit/Utilities/UniqueDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace vorn {

std::error_code giveToFolderOwner(int made, int folder) {
  if (::geteuid() != 0) {
    return {};
  }
  struct stat place {};
  struct stat file {};
  if (::fstat(folder, &place) != 0 || ::fstat(made, &file) != 0) {
    return {errno, std::generic_category()};
  }
  if (place.st_uid == 0 || (file.st_uid == place.st_uid && file.st_gid == place.st_gid)) {
    return {};
  }
  // By the descriptor itself (an O_PATH one too), never by a name.
  if (::fchownat(made, "", place.st_uid, place.st_gid, AT_EMPTY_PATH) != 0) {
    return {errno, std::generic_category()};
  }
  return {};
}

bool createFolders(const std::filesystem::path& folder, std::error_code& error) {
  error.clear();
  // The folders missing, from the deepest up to the first that is there.
  std::vector<std::filesystem::path> missing;
  std::filesystem::path path = folder.lexically_normal();
  // The normal form of "/a/b/" ends in an empty name, which would be listed as one more folder to
  // make. "/" has no relative part and stays as it is.
  if (path.has_relative_path() && !path.has_filename()) {
    path = path.parent_path();  // a trailing separator
  }
  for (; !path.empty(); path = path.parent_path()) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) {
        error = std::make_error_code(std::errc::not_a_directory);
        return false;
      }
      break;
    }
    if (errno != ENOENT) {
      error = {errno, std::generic_category()};
      return false;
    }
    missing.push_back(path);
    if (path == path.parent_path()) {
      break;
    }
  }
  bool made = false;
  for (auto next = missing.rbegin(); next != missing.rend(); ++next) {
    // A bare relative name such as "logs" has an empty parent path, which can't be opened, so the
    // current folder takes its place.
    const std::filesystem::path parent = next->has_parent_path() ? next->parent_path() : ".";
    const UniqueDescriptor place(::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (place.get() < 0) {
      error = {errno, std::generic_category()};
      // Folders made before a failure stay, so the result can be true with `error` set.
      return made;
    }
    const std::string name = next->filename().string();
    if (::mkdirat(place.get(), name.c_str(), 0777) != 0) {
      if (errno == EEXIST) {
        continue;  // made meanwhile by another writer: it is that writer's to give
      }
      error = {errno, std::generic_category()};
      return made;
    }
    made = true;
    const UniqueDescriptor madeFolder(
        ::openat(place.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (madeFolder.get() >= 0) {
      giveToFolderOwner(madeFolder.get(), place.get());
    }
  }
  return made;
}

}  // namespace vorn
