/*
 * Ties path texts to the running process and the disk: the current folder, the links realpath
 * follows, and the names the kernel gives open descriptors. Lexical work is left to PathText, and
 * a path that doesn't fully exist is resolved as far as the disk allows, with the rest appended as
 * text. The answers describe the moment of the call, since links and folders can change
 * afterwards.
 */
#include "VornKit/Utilities/ResolvedPath.h"

#include "VornKit/Utilities/PathText.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <utility>

namespace vorn {

std::string absolutePath(std::string_view path, LeadingTilde tilde) {
  if (isStandardizedPath(path)) {
    return std::string(path);
  }
  if (!path.empty() && path.front() == '/') {
    // No home is needed, as a path starting with "/" has no tilde to expand.
    return standardizedPath(path, {});
  }
  // Only a leading "~" needs the home folder looked up.
  if (tilde == LeadingTilde::userHome && path.starts_with('~') && (path.size() == 1 || path[1] == '/')) {
    return standardizedPath(path);
  }
  char buffer[PATH_MAX];
  std::string absolute = ::getcwd(buffer, sizeof buffer) != nullptr ? buffer : "/";
  absolute.push_back('/');
  absolute.append(path);
  // Absolute now, so a "~" left in it is a name.
  return standardizedPath(absolute, {});
}

std::optional<std::string> realPath(const std::string& path) {
  // realpath allocates the result with malloc when given no buffer, hence the free as deleter.
  const std::unique_ptr<char, decltype(&::free)> real(::realpath(path.c_str(), nullptr), &::free);
  if (!real) {
    return std::nullopt;
  }
  return std::string(real.get());
}

std::string realPathOfExistingPart(std::string_view path) {
  // Where the whole path exists, the kernel takes its ".." after a link.
  if (std::optional<std::string> real = realPath(std::string(path))) {
    return std::move(*real);
  }
  const std::string standardized = standardizedPath(path);
  std::string head = standardized;
  std::string tail;
  // Moves names from the end of `head` to `tail` until `head` resolves. With "/a/b/c" where only
  // "/a" exists and links to "/x", `tail` grows to "/b/c" and the result is "/x/b/c".
  for (;;) {
    if (const std::optional<std::string> real = realPath(head)) {
      // Standardising removes the doubled slash that arises when `real` is "/".
      return standardizedPath(*real + tail, {});
    }
    if (head.size() <= 1) {
      return standardized;
    }
    tail.insert(0, "/" + std::string(lastPathComponent(head)));
    head = std::string(deletingLastPathComponent(head));
  }
}

int openWithoutMagicLinks(const std::string& path, int flags) {
  return openWithoutMagicLinks(AT_FDCWD, path, flags);
}

int openWithoutMagicLinks(int folder, const std::string& path, int flags) {
  struct open_how how {};
  // The mode stays zero, which openat2 demands when the flags don't create a file.
  how.flags = static_cast<uint64_t>(flags);
  how.resolve = RESOLVE_NO_MAGICLINKS;
  const long descriptor = ::syscall(SYS_openat2, folder, path.c_str(), &how, sizeof how);
  if (descriptor < 0 && errno == ENOSYS) {
    // A kernel older than openat2 (5.6) has no mount ids either: the plain
    // open is all there is.
    return ::openat(folder, path.c_str(), flags);
  }
  return static_cast<int>(descriptor);
}

std::string writtenPlace(const std::string& path) {
  struct stat entry {};
  struct stat target {};
  // lstat sees the link itself and stat what it leads to. A dangling link or one to a folder falls
  // through, so the place is the link's own name in its folder.
  if (::lstat(path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode) && ::stat(path.c_str(), &target) == 0 &&
      S_ISREG(target.st_mode)) {
    if (std::optional<std::string> resolved = realPath(path)) {
      return std::move(*resolved);
    }
  }
  const size_t slash = path.find_last_of('/');
  // For "/name" the slash is at 0 and the text before it would be empty, so the root is named
  // outright.
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (const std::optional<std::string> realFolder = realPath(folder)) {
    return *realFolder == "/" ? "/" + name : *realFolder + "/" + name;
  }
  return realPathOfExistingPart(path);
}

std::optional<std::string> descriptorPath(int descriptor) {
  const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
  std::string target(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    if (length < 0) {
      return std::nullopt;
    }
    // readlink cuts a long target without an error and adds no terminating zero. A length equal to
    // the buffer may therefore mean a cut, and the read is repeated with twice the room.
    if (static_cast<size_t>(length) < target.size()) {
      target.resize(static_cast<size_t>(length));
      break;
    }
    target.resize(target.size() * 2);
  }
  if (target.empty() || target.front() != '/') {
    // readlink succeeded here, so errno has to be set by hand for a caller that reads it.
    errno = ENOENT;
    return std::nullopt;
  }
  return target;
}

}  // namespace vorn
