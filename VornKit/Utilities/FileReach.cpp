#include "VornKit/Utilities/FileReach.h"

#include "VornKit/Utilities/UniqueDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace vorn {
namespace {

constexpr const char* accessAclName = "system.posix_acl_access";

std::error_code lastError() { return {errno, std::generic_category()}; }

// What a file system that keeps no ACL for a file says when asked for one.
bool meansNoAcl(int error) { return error == ENODATA || error == EOPNOTSUPP; }

// The bytes of the open file's access ACL into `acl` (nothing where it has
// none); false where they cannot be read.
bool readAccessAcl(int file, std::optional<std::string>& acl) {
  acl.reset();
  const std::string viaProc = "/proc/self/fd/" + std::to_string(file);
  const auto get = [&](void* buffer, size_t size) {
    const ssize_t got = ::fgetxattr(file, accessAclName, buffer, size);
    // An O_PATH descriptor takes no attribute calls; its name in /proc does.
    return got < 0 && errno == EBADF ? ::getxattr(viaProc.c_str(), accessAclName, buffer, size) : got;
  };
  for (int attempt = 0; attempt < 3; ++attempt) {  // it may grow between asking its size and reading it
    const ssize_t size = get(nullptr, 0);
    if (size < 0) {
      return meansNoAcl(errno);
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    const ssize_t got = get(bytes.data(), bytes.size());
    if (got >= 0) {
      bytes.resize(static_cast<size_t>(got));
      acl = std::move(bytes);
      return true;
    }
    if (errno != ERANGE) {
      return meansNoAcl(errno);
    }
  }
  return false;
}

// Takes away the access ACL of the open file (one its folder's default gave
// it, say); true when it has none left.
bool removeAccessAcl(int file) { return ::fremovexattr(file, accessAclName) == 0 || meansNoAcl(errno); }

}  // namespace

FileReach FileReach::ofOpenFile(int file, int folder) {
  struct stat status {};
  if (::fstat(file, &status) != 0) {
    FileReach unknown;
    unknown.files_.emplace_back().aclKnown = false;
    return unknown;
  }
  if (!S_ISREG(status.st_mode)) {
    return {};
  }
  LimitingFile limit;
  limit.identity = Identity{status.st_dev, status.st_ino};
  limit.holding = {status.st_uid, status.st_gid, static_cast<unsigned>(status.st_mode & 07777)};
  limit.aclKnown = readAccessAcl(file, limit.acl);
  struct stat place {};
  if (folder >= 0 && ::fstat(folder, &place) == 0) {
    limit.folder = Identity{place.st_dev, place.st_ino};
  }
  // The way as the file's path names it now: the folders from the root
  // down, each as it stands at that path, and the file still at its end.
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(file), error);
  struct stat named {};
  if (!error && path.is_absolute() && ::lstat(path.c_str(), &named) == 0 && named.st_dev == status.st_dev &&
      named.st_ino == status.st_ino) {
    std::vector<Holding> way;
    for (std::filesystem::path each = path.parent_path();; each = each.parent_path()) {
      struct stat passed {};
      if (::lstat(each.c_str(), &passed) != 0 || !S_ISDIR(passed.st_mode)) {
        break;
      }
      if (way.empty() && !limit.folder) {
        limit.folder = Identity{passed.st_dev, passed.st_ino};
      }
      // Who may pass a folder with an ACL is not told here.
      if (::lgetxattr(each.c_str(), accessAclName, nullptr, 0) >= 0 || !meansNoAcl(errno)) {
        break;
      }
      way.push_back({passed.st_uid, passed.st_gid, static_cast<unsigned>(passed.st_mode & 07777)});
      if (each == each.root_path()) {
        std::reverse(way.begin(), way.end());
        limit.way = std::move(way);
        break;
      }
    }
  }
  FileReach reach;
  reach.files_.push_back(std::move(limit));
  return reach;
}

FileReach FileReach::ofFileIn(int folder, const std::string& name) {
  struct stat status {};
  if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)) {
    return {};
  }
  LimitingFile limit;
  limit.identity = Identity{status.st_dev, status.st_ino};
  limit.holding = {status.st_uid, status.st_gid, static_cast<unsigned>(status.st_mode & 07777)};
  // Its ACL is read through a descriptor of the file that was looked at; one
  // it may not read is reached by its place alone.
  UniqueDescriptor file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) {
    file = UniqueDescriptor(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  }
  struct stat opened {};
  limit.aclKnown = file.get() >= 0 && ::fstat(file.get(), &opened) == 0 && opened.st_dev == status.st_dev &&
                   opened.st_ino == status.st_ino && readAccessAcl(file.get(), limit.acl);
  struct stat place {};
  if (::fstat(folder, &place) == 0) {
    limit.folder = Identity{place.st_dev, place.st_ino};
  }
  FileReach reach;
  reach.files_.push_back(std::move(limit));
  return reach;
}

FileReach& FileReach::limitedBy(const FileReach& other) {
  for (const LimitingFile& limit : other.files_) {
    const auto same = std::find_if(files_.begin(), files_.end(), [&](const LimitingFile& each) {
      return each.identity && each.identity == limit.identity;
    });
    if (same != files_.end()) {
      *same = limit;
    } else {
      files_.push_back(limit);
    }
  }
  return *this;
}

// The permission bits (rwx) that every person of the new file's group (or,
// with `groupClass` false, of its others) surely has on what `holding` is
// of. Such a person may be its owner (unless that is the new file's owner,
// who is in neither class), in its group or neither; only a group that is
// the new file's own tells which of the last two.
unsigned FileReach::surelyAllowed(const Holding& holding, bool groupClass, uid_t newOwner, gid_t newGroup) {
  unsigned allowed = 07;
  if (holding.owner != newOwner) {
    allowed &= (holding.mode >> 6) & 07;
  }
  const bool sameGroup = holding.group == newGroup;
  if (groupClass || !sameGroup) {
    allowed &= (holding.mode >> 3) & 07;
  }
  if (!groupClass || !sameGroup) {
    allowed &= holding.mode & 07;
  }
  return allowed;
}

std::error_code FileReach::giveTo(int file, int folder, unsigned mode) const {
  mode &= 07777;
  if (files_.empty()) {
    return ::fchmod(file, static_cast<mode_t>(mode)) == 0 ? std::error_code{} : lastError();
  }
  struct stat made {};
  if (::fstat(file, &made) != 0) {
    return lastError();
  }
  std::optional<Identity> here;
  struct stat place {};
  if (::fstat(folder, &place) == 0) {
    here = Identity{place.st_dev, place.st_ino};
  }

  // A rewrite in the old file's own folder, or a copy beside it: the same
  // folders lead to it, and the old file's own rules are kept exactly,
  // where the new file can have its group.
  const LimitingFile& first = files_.front();
  if (files_.size() == 1 && here && first.folder == here && first.identity && first.aclKnown &&
      first.holding.owner == made.st_uid) {
    if (first.holding.group != made.st_gid && ::fchown(file, static_cast<uid_t>(-1), first.holding.group) == 0) {
      made.st_gid = first.holding.group;
    }
    if (first.holding.group == made.st_gid) {
      const unsigned kept = first.holding.mode & mode;
      const bool aclKept = first.acl ? ::fsetxattr(file, accessAclName, first.acl->data(), first.acl->size(), 0) == 0
                                     : removeAccessAcl(file);
      if (!aclKept && first.acl) {
        removeAccessAcl(file);
      }
      // Without the ACL that decides who else may read it, no one else may.
      return ::fchmod(file, static_cast<mode_t>(aclKept ? kept : kept & 0700)) == 0 ? std::error_code{}
                                                                                     : lastError();
    }
  }

  unsigned group = 07;
  unsigned others = 07;
  for (const LimitingFile& limit : files_) {
    const bool beside = here && limit.folder == here;
    if (!limit.identity || !limit.aclKnown || limit.acl || (!beside && !limit.way)) {
      group = others = 0;
      break;
    }
    group &= surelyAllowed(limit.holding, true, made.st_uid, made.st_gid);
    others &= surelyAllowed(limit.holding, false, made.st_uid, made.st_gid);
    if (!beside) {
      for (const Holding& passed : *limit.way) {
        if ((surelyAllowed(passed, true, made.st_uid, made.st_gid) & 01) == 0) {
          group = 0;
        }
        if ((surelyAllowed(passed, false, made.st_uid, made.st_gid) & 01) == 0) {
          others = 0;
        }
      }
    }
  }
  unsigned given = (mode & 0700) | (mode & (group << 3)) | (mode & others);
  // An ACL left from the folder's default would let its named readers in
  // through the group bits: where it cannot go, those let no one in.
  if (!removeAccessAcl(file)) {
    given &= 0700;
  }
  return ::fchmod(file, static_cast<mode_t>(given)) == 0 ? std::error_code{} : lastError();
}

}  // namespace vorn
